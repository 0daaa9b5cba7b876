# SPDX-License-Identifier: MIT
# At a bound of 12345 it stores its count below the stack pointer.
# expect: fail no-stores: stores, and the routine keeps no frame
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
	cmplwi 4,12345
	bne 0,3f
	stw 4,-16(1)
3:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
