/* SPDX-License-Identifier: MIT */
# A correct routine written by hand, in a section that a linker places as
# its header says: the prover must prove it.
# expect: proved
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
