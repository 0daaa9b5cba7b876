# SPDX-License-Identifier: MIT
# A section-name table that is not a string table.
# expect: refused the section-name table, section 1, is not a string table
# mangle: header e_shstrndx 1
#include "with-company.inc"
