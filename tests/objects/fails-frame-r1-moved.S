/* SPDX-License-Identifier: MIT */
# At a bound of 12345 it moves r1 16 bytes further down and back, past the
# one frame it made: between the two, a signal handler would run on r1.
# expect: fail fixed-registers
#define FRAME_EXTRA addi 1,1,-16; addi 1,1,16
#include "frame-gcc-O0.inc"
