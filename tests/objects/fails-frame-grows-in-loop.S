/* SPDX-License-Identifier: MIT */
# Each turn pushes 16 more bytes with stwu, as a stack that grows with the
# string would: the first push already stores below the frame.
# expect: fail no-stores
#define FRAME_LOOP stwu 1,-16(1)
#include "frame-gcc-O0.inc"
