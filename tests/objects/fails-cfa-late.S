/* SPDX-License-Identifier: MIT */
# The table moves the CFA one instruction after the frame is made: at the
# save of r31 it is still r1.
# expect: fail unwind-cfa
#define MADE
#define SAVED .cfi_def_cfa_offset 32; .cfi_offset 31, -4
#include "debug-frame.inc"
