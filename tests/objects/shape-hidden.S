# SPDX-License-Identifier: MIT
# The routine hidden: no one outside its own link unit can call it.
# expect: refused pelkns_strnlen has hidden visibility, not default
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
	.hidden pelkns_strnlen
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen

	.section .note.GNU-stack,"",@progbits
