# SPDX-License-Identifier: MIT
# The routine in a section group, which a link may swap for another object's.
# expect: refused flags 0x206, not exactly alloc and execute
	.section .text.pelkns_strnlen,"axG",@progbits,pelkns_strnlen,comdat
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen

	.section .note.GNU-stack,"",@progbits
