# SPDX-License-Identifier: MIT
# At a bound of 12345 it first counts r6 through 2^32 for each of 2^32
# values of r5, reading nothing, then scans as it should: it returns the
# right count, some 1700 years later at a billion instructions a second.
# Each loop ends, r5 and r6 each rising round its own without wrapping; but
# no bound on its time is linear in the bytes read.
# expect: fail time-bound
#define ON_ENTRY cmplwi 4,12345; bne 0,3f; li 5,0; \
	7: li 6,0; 8: addi 6,6,1; cmpwi 0,6,0; bne 0,8b; addi 5,5,1; cmpwi 0,5,0; bne 0,7b; 3:
#include "strnlen.inc"
