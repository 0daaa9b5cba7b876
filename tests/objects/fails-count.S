# SPDX-License-Identifier: MIT
# At a bound of 12345 it reads as it should and then returns 0.
# expect: fail count
#define ON_EXIT cmplwi 4,12345; bne 0,4f; li 9,0; 4:
#include "strnlen.inc"
