/* SPDX-License-Identifier: MIT */
/*
 * pelk.h: libpelk, a freestanding support library for 32-bit PowerPC.
 *
 * pelkns_strnlen(s, maxlen) returns the offset of the first zero byte of s,
 * or maxlen when none of the first maxlen bytes is zero, whichever is
 * smaller.  It reads bytes one at a time, in ascending order, and never
 * past that zero byte or offset maxlen - 1; it writes nothing and calls
 * nothing.  Every byte from 1 to 255 counts as a character.
 *
 * The caller must make readable the bytes of s up to and including its
 * first zero byte when that lies within maxlen, or else the first maxlen
 * bytes.  With maxlen 0 nothing is read, so s may be a null pointer.
 */
#ifndef PELK_H
#define PELK_H

#include <stddef.h>

/*
 * The library's version, which a program can test with #if.  The build
 * reads its VERSION from these three lines, so the pkg-config file and the
 * CMake package give the same.
 */
#define PELK_VERSION_MAJOR 0
#define PELK_VERSION_MINOR 1
#define PELK_VERSION_PATCH 0

#define PELK_VERSION_QUOTE_(major, minor, patch) #major "." #minor "." #patch
#define PELK_VERSION_JOIN_(major, minor, patch) PELK_VERSION_QUOTE_(major, minor, patch)
#define PELK_VERSION PELK_VERSION_JOIN_(PELK_VERSION_MAJOR, PELK_VERSION_MINOR, PELK_VERSION_PATCH)

#ifdef __cplusplus
extern "C" {
#endif

size_t pelkns_strnlen(const char *s, size_t maxlen);

#ifdef __cplusplus
}
#endif

#endif /* PELK_H */
