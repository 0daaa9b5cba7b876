# SPDX-License-Identifier: MIT
# A symbol size of nearly 4 GiB, far past its section.
# expect: refused pelkns_strnlen (0xfffffff0 bytes at 0x0) runs past its section .text (0x2c bytes)
# mangle: symbol:pelkns_strnlen st_size 0xfffffff0
#include "with-company.inc"
