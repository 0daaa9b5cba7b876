/* SPDX-License-Identifier: MIT */
# A routine with a stack frame whose unwinding table follows the frame at
# every instruction and whose variables live in the frame: the prover
# must prove it.
# expect: proved
#include "debug-frame.inc"
