# SPDX-License-Identifier: MIT
# At a bound of 12345 it branches to the absolute address 0x100,
# which is no place in the routine wherever the linker puts it.
# expect: fail resolved-branches
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
	cmplwi 4,12345
	bne 0,3f
	ba 0x100
3:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
