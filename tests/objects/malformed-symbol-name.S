# SPDX-License-Identifier: MIT
# A symbol's name past the end of the string table.
# expect: refused symbol 8: its name lies outside .strtab
# mangle: symbol:pelkns_strnlen st_name 0x10000
#include "with-company.inc"
