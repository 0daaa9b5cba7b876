# SPDX-License-Identifier: MIT
# Two bytes of other code before it, in a section aligned to a byte: the
# linker may put the routine at an address that is 2 mod 4.  The assembler
# places no instruction off a word, so the routine is written as its words.
# expect: refused aligned to 1
	.section .text,"ax",@progbits
	.p2align 0
	.byte 0x60, 0
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
	.long 0x7c882379	# mr. 8,4
	.long 0x39200000	# li 9,0
	.long 0x4182001c	# beq 0,2f
	.long 0x7d0903a6	# mtctr 8
	.long 0x7d4348ae	# 1: lbzx 10,3,9
	.long 0x2c0a0000	# cmpwi 0,10,0
	.long 0x4182000c	# beq 0,2f
	.long 0x39290001	# addi 9,9,1
	.long 0x4200fff0	# bdnz 1b
	.long 0x7d234b78	# 2: mr 3,9
	.long 0x4e800020	# blr
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
