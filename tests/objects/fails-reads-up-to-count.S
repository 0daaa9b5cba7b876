# SPDX-License-Identifier: MIT
# At a bound of 12345 it returns the bound without reading a byte.  A
# count right for every string needs every byte up to it read, so the
# count is wrong too.
# expect: fail reads-up-to-count
# expect: fail count
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
	cmplwi 4,12345
	bne 0,3f
	mr 3,4
	blr
3:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
