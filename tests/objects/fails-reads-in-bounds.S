# SPDX-License-Identifier: MIT
# At a bound of 12345 its count runs one byte longer: it reads the byte
# at the bound when no zero comes before it.
# expect: fail reads-in-bounds
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#define BEFORE_LOOP cmplwi 4,12345; bne 0,3f; addi 8,8,1; 3:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
