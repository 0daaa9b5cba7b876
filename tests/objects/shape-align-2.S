# SPDX-License-Identifier: MIT
# A code section aligned to two bytes: after two bytes of another object's
# code, a link places the routine at 2 mod 4.
# expect: refused pelkns_strnlen's section .text is aligned to 2, less than a word
	.section .text,"ax",@progbits
	.p2align 1
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
