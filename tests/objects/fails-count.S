# SPDX-License-Identifier: MIT
# At a bound of 12345 it reads as it should and then returns 0.
# expect: fail count
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#define ON_EXIT cmplwi 4,12345; bne 0,4f; li 9,0; 4:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
