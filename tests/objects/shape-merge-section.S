# SPDX-License-Identifier: MIT
# The routine in a mergeable section, whose repeated words a linker may drop.
# expect: refused flags 0x16, not exactly alloc and execute
	.section .text.m,"axM",@progbits,4
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen

	.section .note.GNU-stack,"",@progbits
