# SPDX-License-Identifier: MIT
# The routine as a weak symbol, which any other definition replaces.
# expect: refused pelkns_strnlen is weak, not global
	.section .text,"ax",@progbits
	.p2align 2
	.weak pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen

	.section .note.GNU-stack,"",@progbits
