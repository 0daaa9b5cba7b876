# SPDX-License-Identifier: MIT
# The routine protected: a visibility the link treats otherwise than the default.
# expect: refused pelkns_strnlen has protected visibility, not default
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
	.protected pelkns_strnlen
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen

	.section .note.GNU-stack,"",@progbits
