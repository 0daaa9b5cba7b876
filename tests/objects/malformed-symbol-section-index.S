# SPDX-License-Identifier: MIT
# A symbol in a section past the last.
# expect: refused symbol 8 (pelkns_strnlen) lies in section 512 of 12
# mangle: symbol:pelkns_strnlen st_shndx 0x200
#include "with-company.inc"
