# SPDX-License-Identifier: MIT
# At a bound of 12345 it sets a bit of cr2, the first CR field its caller
# keeps.
# expect: fail abi-preserved
#define ON_ENTRY cmplwi 4,12345; bne 0,3f; crset 10; 3:
#include "strnlen.inc"
