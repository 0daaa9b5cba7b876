/* SPDX-License-Identifier: MIT */
# A correct routine whose unwinding table, line table and variable
# locations all tell the truth: the prover must prove it.
# expect: proved
#include "debug-leaf.inc"
