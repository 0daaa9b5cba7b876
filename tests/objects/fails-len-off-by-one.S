/* SPDX-License-Identifier: MIT */
# The count is right, but len's location says r9 + 1 wherever it names r9.
# expect: fail variable-locations
#define LEN_LOC LOC(.Lbegin, .Lset, 2, 0x30, 0x9f); LOC(.Lset, .Lend, 3, 0x79, 0x01, 0x9f)	/* r9 + 1 */
#include "debug-leaf.inc"
