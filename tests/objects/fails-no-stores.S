# SPDX-License-Identifier: MIT
# At a bound of 12345 it stores its count below the stack pointer.
# expect: fail no-stores: stores, and the routine keeps no frame
#define ON_ENTRY cmplwi 4,12345; bne 0,3f; stw 4,-16(1); 3:
#include "strnlen.inc"
