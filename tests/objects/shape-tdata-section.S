# SPDX-License-Identifier: MIT
# The routine in a section of flags "ax" named .tdata: a linker script places
# it by its name, as the TLS image of a static program, where it cannot run.
# expect: refused section .tdata is not named .text or .text.*
	.section .tdata,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen

	.section .note.GNU-stack,"",@progbits
