/* SPDX-License-Identifier: MIT */
# At a bound of 12345 it stores r4 over the frame's first word, the back
# chain to its caller's frame, which an unwinder follows from r1.
# expect: fail fixed-registers
#define FRAME_EXTRA stw 4,0(1)
#include "frame-gcc-O0.inc"
