/* SPDX-License-Identifier: MIT */
# The largest frame the prover takes, 256 bytes, made and released around
# the scan: proved.
# expect: proved
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#define ON_ENTRY stwu 1,-256(1)
#define RETURN addi 1,1,256; blr
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen

	.section .note.GNU-stack,"",@progbits
