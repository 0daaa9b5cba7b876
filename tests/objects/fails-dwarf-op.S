/* SPDX-License-Identifier: MIT */
# len's location uses an operation the prover does not evaluate
# (DW_OP_GNU_push_tls_address): refused by name, never taken as true.
# expect: fail variable-locations
#define LEN_LOC LOC(.Lbegin, .Lset, 2, 0x30, 0x9f); LOC(.Lset, .Lend, 4, 0x79, 0x00, 0xe0, 0x9f)
#include "debug-leaf.inc"
