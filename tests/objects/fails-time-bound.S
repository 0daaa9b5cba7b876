# SPDX-License-Identifier: MIT
# At a bound of 12345 it spins where it stands: a loop that reads no byte
# has no bound on its time.
# expect: fail time-bound
#define ON_ENTRY cmplwi 4,12345; beq 0,9f
#define AFTER_BODY 9: b 9b
#include "strnlen.inc"
