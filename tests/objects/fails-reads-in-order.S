# SPDX-License-Identifier: MIT
# At a bound of 12345 it reads the first byte before the scan, which
# reads it again.
# expect: fail reads-in-order
#define ON_ENTRY cmplwi 4,12345; bne 0,3f; lbz 10,0(3); 3:
#include "strnlen.inc"
