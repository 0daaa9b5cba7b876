# SPDX-License-Identifier: MIT
# It writes LR, with the value LR had.
# expect: fail special-registers
#define ON_ENTRY mflr 0; mtlr 0
#include "strnlen.inc"
