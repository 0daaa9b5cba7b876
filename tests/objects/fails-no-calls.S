# SPDX-License-Identifier: MIT
# At a bound of 12345 it calls a word of its own.
# expect: fail no-calls
#define ON_ENTRY cmplwi 4,12345; bne 0,3f; bl 2f; 3:
#include "strnlen.inc"
