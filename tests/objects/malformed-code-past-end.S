# SPDX-License-Identifier: MIT
# The code said to lie past the end of the file.
# expect: refused section 1 (0x2c bytes at 0x10000) runs past the end of the file
# mangle: section:.text sh_offset 0x10000
#include "with-company.inc"
