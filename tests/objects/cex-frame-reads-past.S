/* SPDX-License-Identifier: MIT */
# gcc's -O0 shape that, at a bound of 12345, reads s[1] as soon as its
# frame is made, before s[0] tells whether the string goes on: the
# counterexample's run keeps the frame's words, so it reaches the read and
# fails, as the target does.
# expect: fail reads-in-bounds
# expect: fail reads-in-order
#define FRAME_EXTRA lbz 9,1(3)
#include "frame-gcc-O0.inc"
