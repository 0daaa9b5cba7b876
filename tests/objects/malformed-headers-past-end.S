# SPDX-License-Identifier: MIT
# Section headers said to lie far past the end of the file.
# expect: refused its section headers (12 at 0xfffffff0) run past the end of the file
# mangle: header e_shoff 0xfffffff0
#include "with-company.inc"
