# SPDX-License-Identifier: MIT
# A section-name table past the last section.
# expect: refused the section-name table is section 99 of 12
# mangle: header e_shstrndx 99
#include "with-company.inc"
