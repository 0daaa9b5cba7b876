# SPDX-License-Identifier: MIT
# At a bound of 12345 its count runs one byte longer: it reads the byte
# at the bound when no zero comes before it.
# expect: fail reads-in-bounds
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
	mr. 8,4
	li 9,0
	beq 0,2f
	cmplwi 4,12345
	bne 0,3f
	addi 8,8,1
3:	mtctr 8
1:	lbzx 10,3,9
	cmpwi 0,10,0
	beq 0,2f
	addi 9,9,1
	bdnz 1b
2:	mr 3,9
	blr
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
