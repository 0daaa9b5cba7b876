/* SPDX-License-Identifier: MIT */
# It saves CR in its frame with mfcr, uses cr2-cr4 for compares of its
# own, and gives them back with mtcrf of those three fields alone: proved.
# expect: proved
#define ON_ENTRY stwu 1,-16(1); mfcr 12; stw 12,8(1); cmpwi 2,3,0; cmplwi 3,4,7; cmpw 4,3,4
#define RETURN lwz 12,8(1); mtcrf 0x38,12; addi 1,1,16; blr
#include "strnlen.inc"
