# SPDX-License-Identifier: MIT
# A relocation section whose entries are of no size.
# expect: refused .rela.eh_frame holds 0xc bytes in entries of 0, not whole entries of 12
# mangle: section:.rela.eh_frame sh_entsize 0
#include "with-company.inc"
