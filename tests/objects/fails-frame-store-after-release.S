/* SPDX-License-Identifier: MIT */
# Its epilogue stores to the frame's old place after r1 is back at the
# caller's, where a signal handler may already be writing.
# expect: fail no-stores
# expect: fail returns-to-caller
#define FRAME_RELEASE addi 11,31,48; lwz 31,-4(11); mr 1,11; stw 9,-8(1)
#include "frame-gcc-O0.inc"
