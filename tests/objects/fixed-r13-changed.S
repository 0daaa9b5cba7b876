# SPDX-License-Identifier: MIT
# At a bound of 12345 it moves r13, the small-data pointer, and back.
# expect: fail fixed-registers
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
	cmplwi 4,12345
	bne 0,3f
	addi 13,13,4
	addi 13,13,-4
3:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
