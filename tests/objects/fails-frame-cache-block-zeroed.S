/* SPDX-License-Identifier: MIT */
# At a bound of 12345 it zeroes the cache block at the caller's r1 with
# dcbz, 32 bytes of the caller's frame on most cores: a store whose size
# the processor sets, which the proof does not follow.  The path must not
# end there in silence.
# expect: fail known-instructions: dcbz 0, r9 (7c004fec) stops the path
# expect: fail known-instructions: dcbz has no semantics the prover follows
#define FRAME_EXTRA addi 9,1,48; dcbz 0,9
#include "frame-gcc-O0.inc"
