# SPDX-License-Identifier: MIT
# At a bound of 12345 it calls a word of its own.
# expect: fail no-calls
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
	cmplwi 4,12345
	bne 0,3f
	bl 2f
3:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
