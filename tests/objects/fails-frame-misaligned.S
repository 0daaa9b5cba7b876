/* SPDX-License-Identifier: MIT */
# A frame of 20 bytes, which leaves r1 off the 16-byte alignment the ABI
# keeps: no frame, and its stwu a store like any other.
# expect: fail no-stores
# expect: fail returns-to-caller
#define ON_ENTRY stwu 1,-20(1)
#define RETURN addi 1,1,20; blr
#include "strnlen.inc"
