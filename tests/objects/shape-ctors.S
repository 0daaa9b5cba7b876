# SPDX-License-Identifier: MIT
# The older table of constructors, known by its name alone.
# expect: refused section .ctors runs at start-up or exit
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .ctors,"aw",@progbits
	.p2align 2
	.long pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
