/* SPDX-License-Identifier: MIT */
/*
 * The public header alone, compiled as each dialect of C and of C++: it
 * must declare the routine exactly as the library exports it, and with C
 * linkage, so that this object refers to the plain name.  A header is
 * included more than once in real programs.
 */
#include <pelk.h>
#include <pelk.h>

size_t (*pelk_strnlen_ref)(const char *, size_t) = pelkns_strnlen;
