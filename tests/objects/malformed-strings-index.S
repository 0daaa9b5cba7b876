# SPDX-License-Identifier: MIT
# A symbol table whose strings are in a section past the last.
# expect: refused .symtab names its strings in section 99 of 12
# mangle: section:.symtab sh_link 99
#include "with-company.inc"
