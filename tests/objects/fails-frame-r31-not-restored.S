/* SPDX-License-Identifier: MIT */
# It releases the frame but returns with r31 pointing at it: the caller's
# r31, saved at 44(r1), is never loaded back.
# expect: fail abi-preserved
#define FRAME_RELEASE addi 1,31,48
#include "frame-gcc-O0.inc"
