# SPDX-License-Identifier: MIT
# It returns through CTR, loaded from LR: a branch to the caller's
# address, wherever the routine lies.
# expect: proved
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#define ON_ENTRY mflr 0; mtctr 0
#define RETURN mtctr 0; bctr
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
