# SPDX-License-Identifier: MIT
# The routine in a section that is never loaded.
# expect: refused flags 0x4, not exactly alloc and execute
	.section .pelkns.code,"x",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen

	.section .note.GNU-stack,"",@progbits
