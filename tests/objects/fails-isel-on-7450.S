# SPDX-License-Identifier: MIT
# proven-isel-cntlzw built for a 7450, which has no isel.
# cpu: 7450
# expect: fail known-instructions: isel is not on the CPU 7450
#define BOUND_BIT 28
#define BODY "isel-body.inc"
#include "strnlen.inc"
