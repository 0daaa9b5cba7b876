/* SPDX-License-Identifier: MIT */
# The count is right, but len's location names r10, which holds the byte
# last read, not the count.
# expect: fail variable-locations
#define LEN_LOC LOC(.Lbegin, .Lset, 2, 0x30, 0x9f); LOC(.Lset, .Lend, 1, 0x5a)	/* r10 */
#include "debug-leaf.inc"
