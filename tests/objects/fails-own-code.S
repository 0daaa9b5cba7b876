# SPDX-License-Identifier: MIT
# At a bound of 12345 it branches past the end of its section, to
# whatever a linker puts there.
# expect: fail own-code
#define ON_ENTRY cmplwi 4,12345; beq 0,.+0x1000
#include "strnlen.inc"
