# SPDX-License-Identifier: MIT
# A weak definition beside the routine, which a link takes when nothing else defines it.
# expect: refused it also defines the weak symbol pelkns_hook
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.text
	.weak pelkns_hook
	.type pelkns_hook,@function
pelkns_hook:
	blr
	.size pelkns_hook,.-pelkns_hook
	.section .note.GNU-stack,"",@progbits
