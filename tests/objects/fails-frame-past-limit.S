/* SPDX-License-Identifier: MIT */
# A frame of 272 bytes, past the prover's limit of 256: its stwu is a
# store like any other.
# expect: fail no-stores
# expect: fail returns-to-caller
#define ON_ENTRY stwu 1,-272(1)
#define RETURN addi 1,1,272; blr
#include "strnlen.inc"
