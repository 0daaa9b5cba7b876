# SPDX-License-Identifier: MIT
# A do-nothing memset exported beside the routine, which a static link takes in place of the C library's.
# expect: refused it also defines the global symbol memset
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.text
	.globl memset
	.type memset,@function
memset:
	blr
	.size memset,.-memset
	.section .note.GNU-stack,"",@progbits
