# SPDX-License-Identifier: MIT
# A .note.GNU-stack marked executable: the linker makes the whole
# program's stack executable.
# expect: refused .note.GNU-stack is executable, so a link makes the program's stack executable
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen

	.section .note.GNU-stack,"x",@progbits
