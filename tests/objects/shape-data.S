# SPDX-License-Identifier: MIT
# Initialised data beside the routine.
# expect: refused section .data would be loaded with the routine: 0x4 bytes
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.data
	.long 1
	.section .note.GNU-stack,"",@progbits
