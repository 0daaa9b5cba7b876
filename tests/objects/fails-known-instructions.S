# SPDX-License-Identifier: MIT
# At a bound of 12345 it traps.
# expect: fail known-instructions
#define ON_ENTRY cmplwi 4,12345; bne 0,3f; trap; 3:
#include "strnlen.inc"
