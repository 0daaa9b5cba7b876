/* SPDX-License-Identifier: MIT */
# A dcbz that no path runs, after the return of a routine that keeps a
# frame: refused all the same, as a word the proof cannot run.
# expect: fail known-instructions: dcbz has no semantics the prover follows
#define FRAME_RELEASE addi 11,31,48; lwz 31,-4(11); mr 1,11; blr; dcbz 0,3
#include "frame-gcc-O0.inc"
