/* SPDX-License-Identifier: MIT */
# It saves r14-r31 in its frame with one stmw, changes them all, and
# restores them with lmw before it releases the frame: proved.
# expect: proved
#define ON_ENTRY stwu 1,-96(1); stmw 14,20(1); li 14,0; li 20,0; li 31,0
#define RETURN lmw 14,20(1); addi 1,1,96; blr
#include "strnlen.inc"
