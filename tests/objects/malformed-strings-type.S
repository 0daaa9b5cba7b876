# SPDX-License-Identifier: MIT
# A symbol table whose strings are in the code.
# expect: refused .symtab names its strings in .text, not a string table
# mangle: section:.symtab sh_link 1
#include "with-company.inc"
