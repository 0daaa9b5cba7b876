/* SPDX-License-Identifier: MIT */
# The routine's table is right, but a second FDE covers the word that
# follows it in its section, which is not the routine's.
# expect: fail unwind-covers-routine
#define AFTER .cfi_startproc; nop; .cfi_endproc
#include "debug-leaf.inc"
