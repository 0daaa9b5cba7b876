# SPDX-License-Identifier: MIT
# It returns through CTR, loaded from LR: a branch to the caller's
# address, wherever the routine lies.
# expect: proved
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
	mflr 0
	mtctr 0
	mr. 8,4
	li 9,0
	beq 0,2f
	mtctr 8
1:	lbzx 10,3,9
	cmpwi 0,10,0
	beq 0,2f
	addi 9,9,1
	bdnz 1b
2:	mr 3,9
	mtctr 0
	bctr
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
