# SPDX-License-Identifier: MIT
# It returns 77 when eight rounds of add, rotate and xor of r5 and r6, which
# the caller leaves as they are, give 0x9e3779b9: an input the solver can
# neither find nor rule out within the work it is given, so every question
# about that branch is unknown, and only about that branch.
# An unknown answer proves nothing and prunes nothing: the branch is
# followed, and its count fails as not proven.
# prove-with: --query-work 3000000
# expect: fail count: (the solver gave up
# expect: fail reads-up-to-count: (the solver gave up
#define ROUND add 5,5,6; rlwinm 6,6,7,0,31; xor 6,6,5; rlwinm 5,5,13,0,31
#define ON_ENTRY ROUND; ROUND; ROUND; ROUND; ROUND; ROUND; ROUND; ROUND; \
	addis 7,6,0x61c9; cmplwi 0,7,0x79b9; beq 0,8f
#define RETURN blr; 8: li 3,77; blr
#include "strnlen.inc"
