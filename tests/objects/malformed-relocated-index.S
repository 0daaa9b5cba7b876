# SPDX-License-Identifier: MIT
# A relocation section for a section past the last.
# expect: refused .rela.eh_frame relocates section 99 of 12
# mangle: section:.rela.eh_frame sh_info 99
#include "with-company.inc"
