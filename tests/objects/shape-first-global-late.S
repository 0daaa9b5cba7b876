/* SPDX-License-Identifier: MIT */
# The symbol table says its globals start one past the routine, so a linker
# takes the routine for a local, and a program's call to it for undefined.
# expect: refused .symtab says its globals start at symbol 6, but symbol 5 (pelkns_strnlen) is global
# mangle: section:.symtab sh_info +1
#include "strnlen.inc"
