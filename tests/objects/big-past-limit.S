/* SPDX-License-Identifier: MIT */
# A correct routine of 2049 instructions, one more than the prover takes:
# refused at once, before anything is made of its code.
# expect: refused pelkns_strnlen has 2049 instructions, more than the 2048 the prover takes
#define ON_ENTRY .rept 2038; nop; .endr
#include "strnlen.inc"
