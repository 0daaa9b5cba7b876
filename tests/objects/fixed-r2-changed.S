# SPDX-License-Identifier: MIT
# At a bound of 12345 it clears r2, the thread pointer, for a moment.
# expect: fail fixed-registers
#define ON_ENTRY cmplwi 4,12345; bne 0,3f; mr 12,2; li 2,0; mr 2,12; 3:
#include "strnlen.inc"
