# SPDX-License-Identifier: MIT
# At a bound of 12345 it loads 8 into CTR and branches there: in the
# object that is its own word at offset 8, once linked it is address 8.
# Taken as a jump within the routine it loops for ever.
# expect: fail returns-to-caller
#define ON_ENTRY cmplwi 4,12345; bne 0,3f; li 9,8; mtctr 9; bctr; 3:
#include "strnlen.inc"
