# SPDX-License-Identifier: MIT
# A word after the routine, in its section, holds its address: the
# linker patches the code section.
# expect: fail no-code-relocations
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
	cmpwi 0,10,0
	beq 0,2f
	addi 9,9,1
	bdnz 1b
2:	mr 3,9
	blr
	.size pelkns_strnlen,.-pelkns_strnlen
	.long pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
