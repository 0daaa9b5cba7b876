# SPDX-License-Identifier: MIT
# It ends the string at a byte of 0x80 or more as well as at 0: a byte
# read as signed.
# expect: fail count
# expect: fail reads-up-to-count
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
	extsb 10,10
	cmpwi 0,10,0
	ble 0,2f
	addi 9,9,1
	bdnz 1b
2:	mr 3,9
	blr
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
