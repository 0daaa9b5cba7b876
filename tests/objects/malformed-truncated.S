# SPDX-License-Identifier: MIT
# The object cut short, in its section headers.
# expect: refused its section headers (12 at 0x1a8) run past the end of the file (0x200 bytes)
# mangle: file size 0x200
#include "with-company.inc"
