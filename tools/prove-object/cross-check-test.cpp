/* SPDX-License-Identifier: MIT */
// cross-check-test DIR: the cross-check of the prover's solver answers
// catches a contradiction and nothing else.  Each case hands it a query
// and what z3 is said to have answered, right or wrong, and checks that a
// wrong sat or unsat is refused while a right one, or an unknown from
// either solver, passes.  Prints one line per case; exits 1 if any fails.
#include "solver.h"

#include <fstream>
#include <iostream>

namespace {

const char *const SAT =
	"(set-logic ALL)\n(declare-fun x () (_ BitVec 8))\n(assert (= (bvadd x #x01) #x00))\n(check-sat)\n";
const char *const UNSAT =
	"(set-logic ALL)\n(declare-fun x () (_ BitVec 8))\n(assert (= (bvmul x #x02) #x01))\n(check-sat)\n";
// Not a query cvc5 reads: its answer is unknown.
const char *const BROKEN = "(set-logic ALL)\n(assert (= x\n";

struct Case {
	const char *name, *query;
	z3::check_result z3_said;
	bool refused;
};

const Case CASES[] = {
	{"sat said sat", SAT, z3::sat, false},
	{"unsat said unsat", UNSAT, z3::unsat, false},
	{"sat said unsat", SAT, z3::unsat, true},
	{"unsat said sat", UNSAT, z3::sat, true},
	{"sat said unknown", SAT, z3::unknown, false},
	{"unreadable said sat", BROKEN, z3::sat, false},
};

} // namespace

int main(int argc, char **argv)
{
	if (argc != 2) {
		std::cerr << "usage: cross-check-test DIR\n";
		return 2;
	}
	int bad = 0;
	for (const Case &k : CASES) {
		std::string file = std::string(argv[1]) + "/query.smt2";
		std::ofstream(file) << k.query;
		bool refused = false;
		try {
			cross_check(file, k.z3_said);
		} catch (const Disagreement &) {
			refused = true;
		}
		bool ok = refused == k.refused;
		bad |= !ok;
		std::cout << (ok ? "pass " : "fail ") << k.name << ": " << (refused ? "refused" : "taken")
			  << (ok                         ? ""
					     : k.refused ? ", a contradiction let through"
							 : ", an agreement refused")
			  << '\n';
	}
	return bad;
}
