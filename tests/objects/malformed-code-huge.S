# SPDX-License-Identifier: MIT
# The code section said to be nearly 4 GiB long.
# expect: refused section 1 (0xfffffff0 bytes at 0x34) runs past the end of the file
# mangle: section:.text sh_size 0xfffffff0
#include "with-company.inc"
