/* SPDX-License-Identifier: MIT */
# At a bound of 12345 it stores a word at 46(r1): its first two bytes in
# the 48-byte frame, the last two in the caller's.
# expect: fail no-stores
#define FRAME_EXTRA stw 4,46(1)
#include "frame-gcc-O0.inc"
