# SPDX-License-Identifier: MIT
# An ELF version that does not exist.
# expect: refused ELF version 2, not 1
# mangle: header e_version 2
#include "with-company.inc"
