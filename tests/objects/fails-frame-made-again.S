/* SPDX-License-Identifier: MIT */
# Its epilogue releases the frame, makes it again with addi, which writes
# no back chain, and reads the count back from it: the words of a
# released frame are no one's, and a signal handler may have written them
# in between.
# expect: fail fixed-registers: addi r1, r1, 0xffd0 (3821ffd0) moves r1 below the caller's
# expect: fail count
#define FRAME_RELEASE addi 11,31,48; lwz 31,-4(11); mr 1,11; addi 1,1,-48; lwz 3,8(1); addi 1,1,48
#include "frame-gcc-O0.inc"
