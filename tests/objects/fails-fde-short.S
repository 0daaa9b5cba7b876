/* SPDX-License-Identifier: MIT */
# The unwinding table ends one instruction short: the blr has no FDE.
# expect: fail unwind-covers-routine
#define END_EARLY .cfi_endproc
#include "debug-leaf.inc"
