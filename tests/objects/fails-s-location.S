/* SPDX-License-Identifier: MIT */
# The count is right, but s's location in the loop is r3 + r9, the address
# of the next byte, not s.
# expect: fail variable-locations
#define S_LOC LOC(.Lbegin, .Lset, 1, 0x53); LOC(.Lset, .Lret, 6, 0x73, 0x00, 0x79, 0x00, 0x22, 0x9f)	/* r3 + r9 */
#include "debug-leaf.inc"
