/* SPDX-License-Identifier: MIT */
# A correct routine whose debugging information names its subprogram by
# the exported name, pelkns_strnlen: a debugger asked for strnlen finds
# no such function.  The prover finds nothing wrong with the code;
# check-object's debug-names check refuses it (stage 4, tests/driver/stages/contract.py).
# expect: proved
#define SUBPROGRAM "pelkns_strnlen"
#include "debug-leaf.inc"
