/* SPDX-License-Identifier: MIT */
# gcc's -O0 shape with a store through s and a word load from it after the
# return, where no path goes: the prover proves it, and tests/check-object
# must still refuse both, since no proof saw them reach the frame.
# expect: proved
#define FRAME_RELEASE addi 11,31,48; lwz 31,-4(11); mr 1,11; blr; stb 9,0(3); lwz 9,0(3)
#include "frame-gcc-O0.inc"
