# SPDX-License-Identifier: MIT
# A correct routine in the forms of -mcpu=e500mc: a zero byte found by
# cntlzw (32 leading zeros, bit 5 of the count), the count clamped to the
# bound by isel.  The prover must prove it.
# expect: proved
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
	mr. 8,4
	li 9,0
	beq 0,2f
	mtctr 8
1:	lbzx 10,3,9
	cntlzw 11,10
	srwi. 11,11,5
	bne 0,2f
	addi 9,9,1
	bdnz 1b
2:	cmplw 7,4,9
	isel 3,4,9,28
	blr
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
