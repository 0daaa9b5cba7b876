# SPDX-License-Identifier: MIT
# The routine in a writable section, which other code may rewrite before a call.
# expect: refused flags 0x7, not exactly alloc and execute
	.section .pelkns.code,"awx",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen

	.section .note.GNU-stack,"",@progbits
