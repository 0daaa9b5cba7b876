# SPDX-License-Identifier: MIT
# At a bound of 12345 it branches past the end of its section, to
# whatever a linker puts there.
# expect: fail own-code
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
	cmplwi 4,12345
	beq 0,.+0x1000
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
