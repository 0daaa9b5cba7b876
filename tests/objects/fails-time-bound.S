# SPDX-License-Identifier: MIT
# At a bound of 12345 it spins where it stands: a loop that reads no byte
# has no bound on its time.
# expect: fail time-bound
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
	cmplwi 4,12345
	beq 0,9f
#include "strnlen-body.inc"
9:	b 9b
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
