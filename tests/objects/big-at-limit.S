/* SPDX-License-Identifier: MIT */
# A correct routine of 2048 instructions, the most the prover takes: 2037
# no-ops before the usual eleven.  Its graph is made in memory that grows
# with its size, not its square.
# expect: proved
#define ON_ENTRY .rept 2037; nop; .endr
#include "strnlen.inc"
