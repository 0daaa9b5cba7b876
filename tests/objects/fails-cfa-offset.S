/* SPDX-License-Identifier: MIT */
# Once the frame is made the table puts the CFA at r1 + 16, half the
# frame's 32 bytes; the caller's r31 and the variables, placed from the
# CFA, are then looked for in the wrong words too.
# expect: fail unwind-cfa
# expect: fail unwind-saved-registers
# expect: fail variable-locations
#define MADE .cfi_def_cfa_offset 16
#include "debug-frame.inc"
