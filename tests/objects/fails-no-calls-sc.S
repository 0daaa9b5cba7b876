/* SPDX-License-Identifier: MIT */
# At a bound of 12345 it makes a system call: out of the routine, into
# the kernel, with whatever r0 holds.  No form of the prover is sc, so
# the path stops there; check-object's no-calls check names it by
# capstone's mnemonic (stage 4, tests/driver/stages/contract.py).
# expect: fail known-instructions
#define ON_ENTRY cmplwi 4,12345; bne 0,3f; sc; 3:
#include "strnlen.inc"
