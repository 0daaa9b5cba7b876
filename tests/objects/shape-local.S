# SPDX-License-Identifier: MIT
# The routine without a global symbol: no one can call it.
# expect: refused pelkns_strnlen is local, not global
	.section .text,"ax",@progbits
	.p2align 2
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen

	.section .note.GNU-stack,"",@progbits
