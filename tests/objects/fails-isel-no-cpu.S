# SPDX-License-Identifier: MIT
# proven-isel-cntlzw built for no CPU in particular: isel, which the 750
# and the 7400 trap on, in code that must run on every 32-bit PowerPC.
# expect: fail known-instructions: isel is not on every 32-bit PowerPC
#define BOUND_BIT 28
#define BODY "isel-body.inc"
#include "strnlen.inc"
