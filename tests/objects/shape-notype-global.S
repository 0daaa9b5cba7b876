# SPDX-License-Identifier: MIT
# The routine's name on a global symbol of no type.
# expect: refused pelkns_strnlen is of type NOTYPE, not FUNC
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen

	.section .note.GNU-stack,"",@progbits
