# SPDX-License-Identifier: MIT
# Uninitialised storage beside the routine.
# expect: refused section .bss would be loaded with the routine: 0x8 bytes
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .bss,"aw",@nobits
	.space 8
	.section .note.GNU-stack,"",@progbits
