# SPDX-License-Identifier: MIT
# A correct local function behind a global symbol of the same name that
# points at other code, which is what a link would call.  No assembler
# gives two symbols one name, so the global one is assembled as
# xpelkns_strnlen and its name then read one byte on.
# expect: refused 2 symbols are named pelkns_strnlen
# mangle: symbol:xpelkns_strnlen st_name +1
	.section .text,"ax",@progbits
	.p2align 2
	.type pelkns_strnlen,@function
pelkns_strnlen:
#include "strnlen-body.inc"
	.size pelkns_strnlen,.-pelkns_strnlen
	.globl xpelkns_strnlen
xpelkns_strnlen:
	li 3,0
	blr
	.section .note.GNU-stack,"",@progbits
