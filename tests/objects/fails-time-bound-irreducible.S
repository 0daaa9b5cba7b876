/* SPDX-License-Identifier: MIT */
# A cycle with a second way in besides its head: a branch into the middle
# of the loop, never taken (the bound is known not to be 0 there), which
# still makes the cycle one that no head dominates.  No loop summary
# holds for it, so the prover refuses it.
# expect: fail time-bound
#define BODY "irreducible-body.inc"
#include "strnlen.inc"
