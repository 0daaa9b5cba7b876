# SPDX-License-Identifier: MIT
# The routine in .init, which a link splices into the program's start-up.
# expect: refused section .init runs at start-up or exit
	.section .init,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen

	.section .note.GNU-stack,"",@progbits
