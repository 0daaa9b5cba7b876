# SPDX-License-Identifier: MIT
# It sets a bit of each CR field its caller does not keep, cr1 and cr5 to
# cr7, next to those it keeps: correct.
# expect: proved
#define ON_ENTRY crset 6; crset 22; crset 26; crset 30
#include "strnlen.inc"
