/* SPDX-License-Identifier: MIT */
# A correct routine whose every way out of the loop goes on through three
# tests of maxlen's low bits, each of which may skip a no-op, and then
# 2016 no-ops: 17 paths of about 2030 instructions each (a bound of 0
# leaves one), more than the 20000 a proof runs.  The proof stops at that bound and
# says so; were there none, it would go on for as long as the solver's
# work lasted, and a longer routine of this kind for much longer.
# expect: fail time-bound: the proof stopped at its bound of 20000 instructions run
#define SKIP(bit) andi. 0,4,bit; beq 0,7f; nop; 7:
#define ON_EXIT SKIP(1); SKIP(2); SKIP(4); .rept 2016; nop; .endr
#include "strnlen.inc"
