# SPDX-License-Identifier: MIT
# A word after the routine, in its section, holds its address: the
# linker patches the code section.
# expect: fail no-code-relocations
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.long pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
