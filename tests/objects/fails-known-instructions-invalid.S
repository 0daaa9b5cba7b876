# SPDX-License-Identifier: MIT
# At a bound of 12345 it runs lbzu with rA = 0: no valid word, though the
# disassembler reads it as one, and the prover must know it for none.
# expect: fail known-instructions
#define ON_ENTRY cmplwi 4,12345; bne 0,3f; .long 0x8c000000; 3:
#include "strnlen.inc"
