/* SPDX-License-Identifier: MIT */
# The table says the return address was saved at CFA - 8, which holds s
# once stored: LR stays in its register throughout.
# expect: fail unwind-return-address
#define SAVED .cfi_offset 31, -4; .cfi_offset 65, -8
#include "debug-frame.inc"
