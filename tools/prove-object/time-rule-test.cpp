/* SPDX-License-Identifier: MIT */
// time-rule-test: the time bound's shortcut shows no bound that does not
// hold.  The proof asks rule::time_after_loop first and the bound itself
// only where it is not shown, so a rule weaker than it claims would prove
// a routine that runs too long; and no object that fails the bound shows
// it, since the bound it checks is reckoned to hold.  Each case gives the
// numbers of a path since a loop's head, and the solver must find no head
// (its time, its loads, its entry's time and loads) where the loop's fact
// and the rule hold but the bound does not; the rule must still be able
// to hold where its numbers allow it.  Prints one line per case; exits 1
// if any fails.
#include "contract.h"

#include <iostream>

namespace {

struct PathCase {
	const char *name;
	uint64_t r, d, a, b, b_loop;
	bool known;
	uint64_t e_loads;
	bool can_hold; // whether the numbers allow the rule at all
};

const PathCase CASES[] = {
	{"one loop, A met exactly", 13, 1, 15, 13, 13, true, 0, true},
	{"one loop, A one short", 13, 1, 14, 13, 13, true, 0, true},
	{"nothing read since the head", 2043, 0, 2043, 5, 5, true, 0, true},
	{"bytes read before the loop", 5, 4, 0, 5, 3, true, 7, true},
	{"entry's loads not a number", 100, 3, 50, 20, 20, false, 0, true},
	{"A and B too small for the path", 40, 2, 7, 13, 13, false, 0, false},
	{"a loop's B above the proof's", 13, 1, 15, 12, 13, true, 0, false},
	{"nothing run since the head", 0, 0, 0, 1, 1, true, 0, true},
};

} // namespace

int main()
{
	z3::context c;
	int bad = 0;
	for (const PathCase &k : CASES) {
		z3::expr h_time = c.bv_const("h_time", 64), h_loads = c.bv_const("h_loads", 32),
			 e_time = c.bv_const("e_time", 64), e_loads = c.bv_const("e_loads", 32);
		z3::expr head = rule::within_loop_time(h_time, h_loads, e_time, e_loads, k.b_loop);
		z3::expr shown = rule::time_after_loop(
			h_loads, k.r, k.d, e_time, k.known, k.e_loads, k.b_loop, k.a, k.b);
		z3::expr bound =
			rule::within_time(h_time + c.bv_val(k.r, 64), h_loads + c.bv_val(k.d, 32), k.a, k.b);
		z3::expr given = head && shown;
		if (k.known)
			given = given && e_loads == c.bv_val(k.e_loads, 32);
		// Bit-blasted, as the prover's own queries of products are.
		z3::tactic blast = z3::tactic(c, "simplify") & z3::tactic(c, "solve-eqs") &
			z3::tactic(c, "bit-blast") & z3::tactic(c, "sat");
		z3::solver wrong = blast.mk_solver(), holds = blast.mk_solver();
		wrong.add(given && !bound);
		holds.add(given);
		bool sound = wrong.check() == z3::unsat, can = holds.check() == z3::sat;
		bool ok = sound && can == k.can_hold;
		bad |= !ok;
		std::cout << (ok ? "pass " : "fail ") << k.name << " (" << k.r << " run, " << k.d << " read, "
			  << k.a << " + " << k.b << " x bytes)"
			  << (!sound ? ": the rule holds where the bound does not"
					     : !ok
					     ? (can ? ": the rule holds where its numbers do not allow it"
						    : ": the rule never holds")
					     : "")
			  << '\n';
	}
	return bad;
}
