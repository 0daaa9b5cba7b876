# SPDX-License-Identifier: MIT
# Bytes in an unloaded section that a linker script places among loaded ones.
# expect: refused section .fixup (type 0x1, flags 0x0) is of no kind known never to be loaded
	.section .text,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.section .fixup,"",@progbits
	blr
	.section .note.GNU-stack,"",@progbits
