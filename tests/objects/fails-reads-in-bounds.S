# SPDX-License-Identifier: MIT
# At a bound of 12345 its count runs one byte longer: it reads the byte
# at the bound when no zero comes before it.
# expect: fail reads-in-bounds
#define BEFORE_LOOP cmplwi 4,12345; bne 0,3f; addi 8,8,1; 3:
#include "strnlen.inc"
