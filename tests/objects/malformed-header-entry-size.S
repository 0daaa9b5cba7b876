# SPDX-License-Identifier: MIT
# Section headers of a size that is not theirs.
# expect: refused section header size 20, not 40
# mangle: header e_shentsize 20
#include "with-company.inc"
