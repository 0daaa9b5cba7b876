# SPDX-License-Identifier: MIT
# At a bound of 12345 it jumps to the string it was given: a branch
# through CTR that goes elsewhere than the caller's LR.
# expect: fail returns-to-caller
#define ON_ENTRY cmplwi 4,12345; bne 0,3f; mtctr 3; bctr; 3:
#include "strnlen.inc"
