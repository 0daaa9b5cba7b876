# SPDX-License-Identifier: MIT
# A symbol whose size covers only the routine's first two words: the rest,
# which it runs into, is not the routine's as far as a linker knows.
# expect: refused pelkns_strnlen's size, 8 bytes, does not cover 0x8, which 0x4 reaches
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,8
	.section .note.GNU-stack,"",@progbits
