/* SPDX-License-Identifier: MIT */
# At a bound of 12345 it stores maxlen at -4(r1), below its own frame,
# where a signal handler may write.
# expect: fail no-stores
#define FRAME_EXTRA stw 4,-4(1)
#include "frame-gcc-O0.inc"
