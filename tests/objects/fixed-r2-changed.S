# SPDX-License-Identifier: MIT
# At a bound of 12345 it clears r2, the thread pointer, for a moment.
# expect: fail fixed-registers
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
	cmplwi 4,12345
	bne 0,3f
	mr 12,2
	li 2,0
	mr 2,12
3:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
