# SPDX-License-Identifier: MIT
# It writes LR, with the value LR had.
# expect: fail special-registers
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
	mflr 0
	mtlr 0
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
