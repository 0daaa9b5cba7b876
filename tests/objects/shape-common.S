# SPDX-License-Identifier: MIT
# A common block beside the routine: a global definition all the same.
# expect: refused it also defines the global symbol pelkns_buffer
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.comm pelkns_buffer,4,4
	.section .note.GNU-stack,"",@progbits
