# SPDX-License-Identifier: MIT
# A section aligned to a number that is no power of 2.
# expect: refused .text is aligned to 0x3, not a power of 2
# mangle: section:.text sh_addralign 3
#include "with-company.inc"
