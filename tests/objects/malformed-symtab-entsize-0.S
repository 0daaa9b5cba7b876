# SPDX-License-Identifier: MIT
# A symbol table whose entries are of no size.
# expect: refused .symtab holds 0x90 bytes in entries of 0, not whole entries of 16
# mangle: section:.symtab sh_entsize 0
#include "with-company.inc"
