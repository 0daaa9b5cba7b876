# SPDX-License-Identifier: MIT
# A symbol table that ends in part of an entry.
# expect: refused .symtab holds 0x93 bytes in entries of 16, not whole entries of 16
# mangle: section:.symtab sh_size +3
#include "with-company.inc"
