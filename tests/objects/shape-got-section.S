# SPDX-License-Identifier: MIT
# The routine in a section of flags "ax" named .got: a linker script places
# it by its name, with the GOT, in the pages the loader makes read-only,
# not executable, once it has relocated them: the call faults.
# expect: refused section .got is not named .text or .text.*
	.section .got,"ax",@progbits
	.p2align 2
	.globl pelkns_strnlen
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen

	.section .note.GNU-stack,"",@progbits
