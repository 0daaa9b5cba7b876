# SPDX-License-Identifier: MIT
# The routine's name on an indirect function: a link calls it for the address of the routine to use.
# expect: refused pelkns_strnlen is of type GNU_IFUNC, not FUNC
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@gnu_indirect_function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen

	.section .note.GNU-stack,"",@progbits
