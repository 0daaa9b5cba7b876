/* SPDX-License-Identifier: MIT */
# A correct routine written by hand, in a section that a linker places as
# its header says: the prover must prove it.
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
	cmpwi 0,10,0
	beq 0,2f
	addi 9,9,1
	bdnz 1b
2:	mr 3,9
	blr
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
