# SPDX-License-Identifier: MIT
# It counts in r1 and puts the stack pointer back before it returns; a
# signal that comes during the scan finds no stack.
# expect: fail fixed-registers
#define ON_ENTRY mr 12,1
#define COUNT 1
#define RETURN mr 1,12; blr
#include "strnlen.inc"
