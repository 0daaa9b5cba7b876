# SPDX-License-Identifier: MIT
# What a compiler leaves beside the routine, and a link never loads or
# runs: empty data and storage sections, the unwinding table and its
# relocation and the attributes of its ABI.  It must be proven.
# expect: proved
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
	.cfi_startproc
#include "strnlen-body.inc"
	.cfi_endproc
	.size pelkns_strnlen,.-pelkns_strnlen
	.data
	.section .bss,"aw",@nobits
	.section .got2,"aw",@progbits
	.gnu_attribute 4,5
	.section .note.GNU-stack,"",@progbits
