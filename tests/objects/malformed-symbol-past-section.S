# SPDX-License-Identifier: MIT
# A symbol that starts past the end of its section.
# expect: refused pelkns_strnlen (0x2c bytes at 0x100) runs past its section .text (0x2c bytes)
# mangle: symbol:pelkns_strnlen st_value 0x100
#include "with-company.inc"
