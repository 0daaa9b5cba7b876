/* SPDX-License-Identifier: MIT */
# The routine as clang -O0 makes it: a 32-byte frame, r31 saved in it and
# restored through r1, the count at 16(r31) reloaded each turn.  The
# prover must prove it.
# expect: proved
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
	stwu 1,-32(1)
	stw 31,28(1)
	mr 31,1
	stw 3,24(31)
	stw 4,20(31)
	li 3,0
	stw 3,16(31)
1:	lwz 3,16(31)
	lwz 4,20(31)
	cmplw 3,4
	bge 2f
	lwz 3,24(31)
	lwz 4,16(31)
	lbzx 3,3,4
	cmplwi 3,0
	beq 2f
	lwz 3,16(31)
	addi 3,3,1
	stw 3,16(31)
	b 1b
2:	lwz 3,16(31)
	lwz 31,28(1)
	addi 1,1,32
	blr
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
