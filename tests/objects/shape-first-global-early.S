/* SPDX-License-Identifier: MIT */
# The symbol table says its globals start one before the routine, at the
# symbol of the .note.GNU-stack section, which a linker then takes for a
# global.
# expect: refused .symtab says its globals start at symbol 4, but symbol 4 ((no name)) is local
# mangle: section:.symtab sh_info 4
#include "strnlen.inc"
