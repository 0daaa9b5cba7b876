# SPDX-License-Identifier: MIT
# A section's name past the end of the section-name table.
# expect: refused section 1: its name lies outside the section-name table
# mangle: section:.text sh_name 0x10000
#include "with-company.inc"
