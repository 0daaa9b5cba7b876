# SPDX-License-Identifier: MIT
# The count goes to CTR untested: with maxlen 0, bdnz takes 0 for 2^32 and
# the loop reads s[0], which the caller never vouched for.  The prover must
# say so with an input that fails when run: maxlen 0.
# expect: fail reads-in-bounds
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
	li 9,0
	mtctr 4
1:	lbzx 10,3,9
	cmpwi 0,10,0
	beq 0,2f
	addi 9,9,1
	bdnz 1b
2:	mr 3,9
	blr
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
