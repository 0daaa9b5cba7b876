# SPDX-License-Identifier: MIT
# proven-isel-cntlzw with isel asking the wrong bit of cr7, GT for LT: it
# returns the bound whenever the string ends before it.
# cpu: e500mc
# expect: fail count
#define BOUND_BIT 29
#define BODY "isel-body.inc"
#include "strnlen.inc"
