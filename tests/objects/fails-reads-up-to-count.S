# SPDX-License-Identifier: MIT
# At a bound of 12345 it returns the bound without reading a byte.  A
# count right for every string needs every byte up to it read, so the
# count is wrong too.
# expect: fail reads-up-to-count
# expect: fail count
#define ON_ENTRY cmplwi 4,12345; bne 0,3f; mr 3,4; blr; 3:
#include "strnlen.inc"
