# SPDX-License-Identifier: MIT
# At a bound of 12345 it spins where it stands.
# expect: fail terminates
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
	cmplwi 4,12345
	beq 0,9f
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
	blr
9:	b 9b
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
