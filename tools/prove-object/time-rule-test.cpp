/* SPDX-License-Identifier: MIT */
// time-rule-test DIR: the time bound's shortcuts show no bound that does
// not hold.  The proof asks rule::loop_time_kept of each iteration of a
// loop, and rule::time_after_loop of each path that returns, first, and
// the bound itself only where the rule is not shown, so a rule weaker than
// it claims would prove a routine that runs too long; and no object that
// fails the bound shows it, since the bound it checks is reckoned to hold.
// Each case gives the numbers of an iteration, or of a path since a loop's
// head, and the solver must find no head (its time, its loads, its entry's
// time and loads) where the loop's fact and the rule hold but the bound
// after them does not; the rule must still be able to hold where its
// numbers allow it.  Prints one line per case; exits 1 if any fails.
#include "contract.h"
#include "solver.h"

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

// An iteration from the head that ran N instructions and read D bytes, in a
// loop of at most B instructions a byte.
struct IterationCase {
	const char *name;
	uint64_t n, d, b;
	bool can_hold;
};

const IterationCase ITERATIONS[] = {
	{"a byte, B met exactly", 13, 1, 13, true},
	{"a word of four bytes, B above", 9, 4, 3, true},
	{"one instruction more than B x D", 14, 1, 13, false},
	{"nothing run or read", 0, 0, 5, true},
	{"B the largest the rule takes", (uint64_t(1) << 29) - 1, 1, (uint64_t(1) << 29) - 1, true},
	{"B at 2^29", 1, 1, uint64_t(1) << 29, false},
	{"D the largest a count takes", 1, 0xffffffffu, 1, true},
	{"D at 2^32", 1, uint64_t(1) << 32, 1, false},
	{"a long iteration of many bytes", uint64_t(7) << 40, uint64_t(1) << 31, 3584, true},
};

// Whether QUERY has a model, as cvc5 answers it with the bit-vectors read
// as integers: bit-blasted, the products of 64 bits in these bounds take
// either solver minutes, where in integers they are sums.  The query goes
// to a file of its own in DIR.
Answer ask(const std::string &dir, const z3::expr &query)
{
	static unsigned asked;
	std::string file = dir + "/query-" + std::to_string(++asked) + ".smt2";
	z3::expr_vector q(query.ctx());
	q.push_back(query);
	write_query(file, q);
	return cvc5_answer(file, "--solve-bv-as-int=sum");
}

// A case's line: whether the rule is sound (no model of it and the bound
// broken), and whether it can hold (a model of it) as the case says.
bool judge(
	const std::string &dir, const z3::expr &given, const z3::expr &bound, bool can_hold, std::string &why)
{
	Answer wrong = ask(dir, given && !bound), holds = ask(dir, given);
	if (wrong == Answer::Unknown || holds == Answer::Unknown)
		why = ": the solver gave no answer";
	else if (wrong == Answer::Sat)
		why = ": the rule holds where the bound does not";
	else if ((holds == Answer::Sat) != can_hold)
		why = can_hold ? ": the rule never holds"
			       : ": the rule holds where its numbers do not allow it";
	return why.empty();
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 2) {
		std::cerr << "usage: time-rule-test DIR\n";
		return 2;
	}
	const std::string dir = argv[1];
	z3::context c;
	int bad = 0;
	for (const IterationCase &k : ITERATIONS) {
		z3::expr h_time = c.bv_const("h_time", 64), h_loads = c.bv_const("h_loads", 32),
			 e_time = c.bv_const("e_time", 64), e_loads = c.bv_const("e_loads", 32);
		z3::expr before = rule::within_loop_time(h_time, h_loads, e_time, e_loads, k.b);
		z3::expr shown = rule::loop_time_kept(h_time, h_loads, k.n, k.d, e_time, k.b);
		z3::expr after = rule::within_loop_time(
			h_time + c.bv_val(k.n, 64), h_loads + c.bv_val(k.d, 32), e_time, e_loads, k.b);
		std::string why;
		bool ok = judge(dir, before && shown, after, k.can_hold, why);
		bad |= !ok;
		std::cout << (ok ? "pass " : "fail ") << "loop_time_kept, " << k.name << " (" << k.n
			  << " run, " << k.d << " read, " << k.b << " a byte)" << why << '\n';
	}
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
		std::string why;
		bool ok = judge(dir, given, bound, k.can_hold, why);
		bad |= !ok;
		std::cout << (ok ? "pass " : "fail ") << "time_after_loop, " << k.name << " (" << k.r
			  << " run, " << k.d << " read, " << k.a << " + " << k.b << " x bytes)" << why
			  << '\n';
	}
	return bad;
}
