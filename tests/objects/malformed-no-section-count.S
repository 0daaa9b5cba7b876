# SPDX-License-Identifier: MIT
# No section headers, by their count.
# expect: refused no section headers
# mangle: header e_shnum 0
#include "with-company.inc"
