/* SPDX-License-Identifier: MIT */
# The largest frame the prover takes, 256 bytes, made and released around
# the scan: proved.
# expect: proved
#define ON_ENTRY stwu 1,-256(1)
#define RETURN addi 1,1,256; blr
#include "strnlen.inc"
