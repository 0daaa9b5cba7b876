# SPDX-License-Identifier: MIT
# It counts in r1 and puts the stack pointer back before it returns; a
# signal that comes during the scan finds no stack.
# expect: fail fixed-registers
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
	mr. 8,4
	mr 12,1
	li 1,0
	beq 0,2f
	mtctr 8
1:	lbzx 10,3,1
	cmpwi 0,10,0
	beq 0,2f
	addi 1,1,1
	bdnz 1b
2:	mr 3,1
	mr 1,12
	blr
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
