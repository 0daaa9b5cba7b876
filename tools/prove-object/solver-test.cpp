/* SPDX-License-Identifier: MIT */
// solver-test: what the solver answers without asking z3 is exact.  Each
// case puts a few questions to one Solver and checks each answer, whether
// z3 was asked for it, and that a model it hands back satisfies the
// question.  A question differs from one answered before in one assertion
// (the first, the last of the path, the extra one) or in the work it is
// allowed, or a recent model satisfies all of its assertions but one: each
// must be asked.  Prints one line per case; exits 1 if any fails.
#include "solver.h"

#include <functional>
#include <iostream>
#include <optional>

namespace {

struct Ask {
	std::vector<z3::expr> pc;
	std::optional<z3::expr> extra;
	z3::check_result want;
	bool asked; // z3 answers it, rather than what it said before
};

struct Case {
	const char *name;
	Limits limits;
	std::function<std::vector<Ask>(const z3::expr &x, const z3::expr &y)> asks;
};

const Limits DEFAULT;
// Little enough work in all that each query's allowance is what the one
// before left.
const Limits LITTLE{DEFAULT.query, 1000000, DEFAULT.memory_mb};

const Case CASES[] = {
	{"the same question again is answered as before", DEFAULT,
		[](const z3::expr &x, const z3::expr &y) {
			return std::vector<Ask>{{{y == 0}, x == 2, z3::sat, true},
				{{y == 0}, x == 2, z3::sat, false}, {{y == 0}, x == 3, z3::sat, true},
				{{y == 0}, x == 3, z3::sat, false}, {{y == 0}, y == 1, z3::unsat, true},
				{{y == 0}, y == 1, z3::unsat, false}};
		}},
	{"another extra assertion is asked", DEFAULT,
		[](const z3::expr &x, const z3::expr &) {
			return std::vector<Ask>{
				{{x == 1}, x == 1, z3::sat, true}, {{x == 1}, x == 2, z3::unsat, true}};
		}},
	{"another last assertion of the path is asked", DEFAULT,
		[](const z3::expr &x, const z3::expr &y) {
			return std::vector<Ask>{{{y == 0, x == 1}, x == 1, z3::sat, true},
				{{y == 0, x == 2}, x == 1, z3::unsat, true}};
		}},
	{"another first assertion of the path is asked", DEFAULT,
		[](const z3::expr &x, const z3::expr &y) {
			return std::vector<Ask>{{{x == 1, y == 0}, x == 1, z3::sat, true},
				{{x == 2, y == 0}, x == 1, z3::unsat, true}};
		}},
	{"less work allowed is asked again", LITTLE,
		[](const z3::expr &x, const z3::expr &) {
			return std::vector<Ask>{
				{{x == 1}, x == 2, z3::unsat, true}, {{x == 1}, x == 2, z3::unsat, true}};
		}},
	{"a model that satisfies the question answers it", DEFAULT,
		[](const z3::expr &x, const z3::expr &y) {
			return std::vector<Ask>{{{x == 1}, std::nullopt, z3::sat, true},
				{{z3::ult(x, 5)}, y == 0, z3::sat, false},
				{{z3::ult(x, 5)}, x == 3, z3::sat, true}};
		}},
	{"a model that fails the last assertion does not", DEFAULT,
		[](const z3::expr &x, const z3::expr &) {
			return std::vector<Ask>{{{x == 1}, std::nullopt, z3::sat, true},
				{{z3::ult(x, 5)}, x == 7, z3::unsat, true}};
		}},
	{"a model that fails the first assertion does not", DEFAULT,
		[](const z3::expr &x, const z3::expr &) {
			return std::vector<Ask>{{{x == 1}, std::nullopt, z3::sat, true},
				{{x == 7, z3::ult(x, 5)}, std::nullopt, z3::unsat, true}};
		}},
};

const char *said(z3::check_result r) { return r == z3::sat ? "sat" : r == z3::unsat ? "unsat" : "unknown"; }

// Why the case fails, or empty.
std::string run(const Case &k)
{
	z3::context c;
	z3::expr x = c.bv_const("x", 8), y = c.bv_const("y", 8);
	Solver sv(c, {"", false, k.limits});
	unsigned n = 0;
	for (const Ask &a : k.asks(x, y)) {
		n++;
		unsigned before = sv.queries();
		z3::model m(c);
		z3::check_result r = sv.check(a.pc, a.extra ? &*a.extra : nullptr, &m);
		bool asked = sv.queries() != before;
		std::string at = "question " + std::to_string(n) + " ";
		if (r != a.want)
			return at + "answered " + said(r) + ", not " + said(a.want);
		if (asked != a.asked)
			return at + (asked ? "put to z3 again" : "answered without z3");
		if (r != z3::sat)
			continue;
		std::vector<z3::expr> all = a.pc;
		if (a.extra)
			all.push_back(*a.extra);
		for (const z3::expr &e : all)
			if (!m.eval(e, true).is_true())
				return at + "answered with a model in which " + e.to_string() + " is false";
	}
	return "";
}

} // namespace

int main()
{
	int bad = 0;
	for (const Case &k : CASES) {
		std::string why = run(k);
		bad |= !why.empty();
		std::cout << (why.empty() ? "pass " : "fail ") << k.name << (why.empty() ? "" : ": " + why)
			  << '\n';
	}
	return bad;
}
