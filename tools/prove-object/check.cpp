/* SPDX-License-Identifier: MIT */
// The proof's sink: each obligation asked of the solver; see check.h.
#include "check.h"

#include "counterexample.h"
#include "hex.h"

#include <algorithm>

using z3::expr;

bool Check::discharge(const Path &p, const Obligation &o)
{
	// The condition lives to the end, as the solver's nodes are numbered
	// by what is alive: z3's choices follow, and the time they take.
	expr held = o.holds();
	expr e = held.simplify();
	if (e.is_true())
		return true;
	if (o.enough) {
		expr strong = o.enough().simplify(), weak = !strong;
		if (strong.is_true() || (!strong.is_false() && sv.check(p.pc, &weak) == z3::unsat))
			return true;
	}
	expr neg = !e;
	z3::check_result r = sv.check(p.pc, &neg);
	if (r == z3::unsat)
		return true;
	if (!f.failed(o.prop))
		f.note(o.prop,
			r == z3::unknown ? o.why + " (the solver gave up: " + sv.why_unknown() + ")" : o.why,
			r == z3::unknown ? Counterexample{}
					 : counterexample({sv, k, g, align, p, neg, o.stray, o.prop}));
	return false;
}

void Check::returned(const Path &p)
{
	returns++;
	returning.push_back(p);
	for (const Group &group : k.at_return(p.st, p.addr))
		for (const Obligation &o : group)
			if (!discharge(p, o))
				break;
	if (debug) {
		std::vector<std::string> seen;
		for (const Group &group : debug->at_return(p.st, p.addr, seen))
			for (const Obligation &o : group)
				if (!discharge(p, o))
					break;
		debug_checked(p.addr, false, seen);
	}
}

std::string Check::loop_checked(const LoopRun &l)
{
	// The invariant the run assumed at the head goes last among the path's
	// facts, beside what it must show again: z3 proves it kept from there
	// with a fraction of the work it takes with the invariant first, as
	// the run has it (debug-frame.S: the proof takes 5.2 million units with
	// the invariant first, 1.0 million with it last).
	expr assumed = l.invariant(l.from, l.k);
	for (const Path &b : l.again) {
		Path last = b;
		auto at = std::find_if(
			last.pc.begin(), last.pc.end(), [&](const expr &e) { return z3::eq(e, assumed); });
		if (at != last.pc.end()) {
			last.pc.erase(at);
			last.pc.push_back(assumed);
		}
		discharge(last,
			{[&] { return l.invariant(b.st, l.k + 1); }, Property::TimeBound,
				"the invariant of the loop at " + hex(l.head) + " does not hold", {}});
	}
	// Something moves the same way, without wrapping, on every iteration.
	bool ranked = l.again.empty();
	std::string ranking;
	for (auto [v, d] : l.stride) {
		if (d == 0 || ranked)
			continue;
		for (bool up : {true, false}) {
			bool all = true;
			for (const Path &b : l.again) {
				expr moves = up ? z3::ugt(b.st.at(v), l.from.at(v))
						: z3::ult(b.st.at(v), l.from.at(v));
				expr neg = !moves;
				if (sv.check(b.pc, &neg) != z3::unsat) {
					all = false;
					break;
				}
			}
			if (all) {
				ranked = true;
				ranking = " ranked by " + v.name() + (up ? " rising" : " falling");
				break;
			}
		}
	}
	if (!ranked)
		f.note(Property::TimeBound, "nothing moves monotonically round the loop at " + hex(l.head));
	return ranking;
}
