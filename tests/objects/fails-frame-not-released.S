/* SPDX-License-Identifier: MIT */
# It restores r31 but returns with r1 still 48 bytes down: the frame is
# never released.
# expect: fail abi-preserved
#define FRAME_RELEASE lwz 31,44(1)
#include "frame-gcc-O0.inc"
