# SPDX-License-Identifier: MIT
# The scan is skipped when r7, which the caller never sets, holds 0x1234 on
# entry, or when maxlen is 3.  The solver's first choice, maxlen 1 with r7
# 0x1234, returns 1 when run from C, as it should: a counterexample must
# fail whatever the other registers hold, which maxlen 3 does.
# expect: fail count
# expect: fail reads-up-to-count
#define ON_ENTRY cmpwi 1,7,0x1234; cmpwi 5,4,3; cror 6,6,22
#define BEFORE_LOOP beq 1,2f
#include "strnlen.inc"
