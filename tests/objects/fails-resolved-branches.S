# SPDX-License-Identifier: MIT
# At a bound of 12345 it branches to the absolute address 0x100,
# which is no place in the routine wherever the linker puts it.
# expect: fail resolved-branches
#define ON_ENTRY cmplwi 4,12345; bne 0,3f; ba 0x100; 3:
#include "strnlen.inc"
