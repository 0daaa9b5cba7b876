# SPDX-License-Identifier: MIT
# At a bound of 12345 it takes the first two bytes in one halfword, and
# scans on from the third.
# Which byte of a wide load is the zero is not known before it, so the
# second byte may lie past the string: the wide load is out of bounds too.
# expect: fail byte-loads-only
# expect: fail reads-in-bounds
#define ON_ENTRY cmplwi 4,12345; bne 0,3f; \
	lhz 10,0(3); li 9,0; srwi. 11,10,8; beq 0,2f; \
	li 9,1; andi. 11,10,0xff; beq 0,2f; \
	li 9,2; addi 8,4,-2; mtctr 8; b 1f; 3:
#include "strnlen.inc"
