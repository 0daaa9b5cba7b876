# SPDX-License-Identifier: MIT
# The scan stops at s + maxlen, compared unsigned: when that sum wraps past
# 2^32, it stops at once.  Whether it wraps depends on s's page, which the
# printed input leaves to the target; the solver's first choice, s at
# 0xffffffff with maxlen 1, returns 1 when run from C, as it should.  Any s
# wraps with maxlen 4294967295.
# expect: fail count
# expect: fail reads-up-to-count
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
	add 8,3,4
	mr 9,3
1:	cmplw 0,9,8
	bge 0,2f
	lbz 10,0(9)
	cmpwi 0,10,0
	beq 0,2f
	addi 9,9,1
	b 1b
2:	subf 3,3,9
	blr
	.size pelkns_strnlen,.-pelkns_strnlen

	.section .note.GNU-stack,"",@progbits
