/* SPDX-License-Identifier: MIT */
# It keeps s in a 32-byte frame and copies each odd byte of the string to a
# 16-byte buffer at 8(r1), moving r11 on: from the 17th odd byte on, it
# writes over the s it kept, then over its caller's frame, and it returns
# s's new value less s plus the count.  The trial runs of the loop see r11
# as unknown, so the copy's path stops at its store and the invariant
# "r11 = entry" stands; the run from the invariant knows r11 is in the
# frame and goes on, and there the invariant does not hold.
# expect: fail time-bound: the invariant of the loop at 0x1c does not hold
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
	stwu 1,-32(1)
	stw 3,24(1)
	addi 11,1,8
	mr. 8,4
	li 9,0
	beq 0,2f
	mtctr 8
1:	lbzx 10,3,9
	cmpwi 0,10,0
	beq 0,2f
	andi. 0,10,1
	bne 0,3f
	nop
	nop
	b 4f
3:	stb 10,0(11)
	addi 11,11,1
4:	addi 9,9,1
	bdnz 1b
2:	lwz 5,24(1)
	subf 5,3,5
	add 3,9,5
	addi 1,1,32
	blr
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
