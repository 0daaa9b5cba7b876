/* SPDX-License-Identifier: MIT */
# At a bound of 12345 it stores maxlen at 52(r1), 4 bytes into its
# caller's frame, above its own 48.
# expect: fail no-stores
#define FRAME_EXTRA stw 4,52(1)
#include "frame-gcc-O0.inc"
