# SPDX-License-Identifier: MIT
# A name left undefined beside the routine, used by no instruction, that a
# static link still resolves by pulling in whatever archive member defines it.
# expect: refused it refers to the undefined symbol pelkns_pulled_in
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.globl pelkns_pulled_in
	.type pelkns_pulled_in,@function
	.section .note.GNU-stack,"",@progbits
