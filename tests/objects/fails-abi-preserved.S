# SPDX-License-Identifier: MIT
# At a bound of 12345 it clears r31, which its caller keeps.
# expect: fail abi-preserved
#define ON_ENTRY cmplwi 4,12345; bne 0,3f; li 31,0; 3:
#include "strnlen.inc"
