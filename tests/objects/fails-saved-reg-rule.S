/* SPDX-License-Identifier: MIT */
# The table never says that r31 was saved: once r31 is the frame's
# pointer an unwinder takes that for the caller's r31.
# expect: fail unwind-saved-registers
#define SAVED
#include "debug-frame.inc"
