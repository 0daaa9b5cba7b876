# SPDX-License-Identifier: MIT
# The routine two bytes into its section, off the word its code needs.  An
# assembler refuses to put code there, so the symbol is moved afterwards.
# expect: refused pelkns_strnlen lies at 0x2 in .text, not on a word
# mangle: symbol:pelkns_strnlen st_value 2
#include "strnlen.inc"
