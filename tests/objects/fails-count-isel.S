# SPDX-License-Identifier: MIT
# proven-isel-cntlzw with isel asking the wrong bit of cr7, GT for LT: it
# returns the bound whenever the string ends before it.
# expect: fail count
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#define BOUND_BIT 29
#include "isel-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
