# SPDX-License-Identifier: MIT
# A constructor table that calls the routine at start-up.
# expect: refused section .init_array runs at start-up or exit
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .init_array,"aw",@init_array
	.p2align 2
	.long pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
