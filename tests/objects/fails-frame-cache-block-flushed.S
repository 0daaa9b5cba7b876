/* SPDX-License-Identifier: MIT */
# At a bound of 12345 it flushes the string's cache block with dcbf, which
# the prover has no form for; the path must not end there in silence.
# expect: fail known-instructions: stops the path: it is of no form the prover knows
#define FRAME_EXTRA dcbf 0,3
#include "frame-gcc-O0.inc"
