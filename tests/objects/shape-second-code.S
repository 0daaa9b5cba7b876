# SPDX-License-Identifier: MIT
# A second section of code beside the routine's.
# expect: refused section .text.other would be loaded with the routine: 0x4 bytes
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .text.other,"ax",@progbits
	blr
	.section .note.GNU-stack,"",@progbits
