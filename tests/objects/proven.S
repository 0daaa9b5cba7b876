/* SPDX-License-Identifier: MIT */
# A correct routine written by hand, in a section that a linker places as
# its header says: the prover must prove it.
# expect: proved for every 32-bit PowerPC:
#include "strnlen.inc"
