# SPDX-License-Identifier: MIT
# It returns through CTR, loaded from LR: a branch to the caller's
# address, wherever the routine lies.
# expect: proved
#define ON_ENTRY mflr 0; mtctr 0
#define RETURN mtctr 0; bctr
#include "strnlen.inc"
