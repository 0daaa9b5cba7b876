# SPDX-License-Identifier: MIT
# At a bound of 12345 it moves r13, the small-data pointer, and back.
# expect: fail fixed-registers
#define ON_ENTRY cmplwi 4,12345; bne 0,3f; addi 13,13,4; addi 13,13,-4; 3:
#include "strnlen.inc"
