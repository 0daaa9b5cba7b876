# SPDX-License-Identifier: MIT
# A correct routine in the forms of -mcpu=e500mc: a zero byte found by
# cntlzw (32 leading zeros, bit 5 of the count), the count clamped to the
# bound by isel.  The prover must prove it.
# expect: proved
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#define BOUND_BIT 28
#include "isel-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .note.GNU-stack,"",@progbits
