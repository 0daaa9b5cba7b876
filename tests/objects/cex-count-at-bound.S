# SPDX-License-Identifier: MIT
# At a bound of 12345 it reads as it should and then returns 0.  Its
# counterexample is 12345 bytes long, and each of its runs has a budget of
# its own to show it in: it is printed, and fails on the target.
# expect: fail count
#define ON_EXIT cmplwi 4,12345; bne 0,4f; li 9,0; 4:
#include "strnlen.inc"
