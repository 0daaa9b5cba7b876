/* SPDX-License-Identifier: MIT */
// Path exploration over the routine's control-flow graph.  Each path runs
// the routine's instructions on symbolic values from the entry until it
// returns, stops, or comes back to the head of the loop being summarised;
// a loop met on the way is summarised (invariants.h) and the paths go on
// from its exits.  What the contract asks on the way (contract.h) goes to
// an Obligations sink, which the caller picks: the proof's own checks it
// and records what fails, an invariant trial assumes it and asks nothing.
#ifndef PROVE_OBJECT_EXPLORE_H
#define PROVE_OBJECT_EXPLORE_H

#include "cfg.h"
#include "contract.h"
#include "debug-checks.h"
#include "prove.h"
#include "solver.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

struct Path {
	PathState st;
	std::vector<z3::expr> pc;
	uint32_t addr;
	unsigned steps = 0;
	std::vector<std::pair<z3::expr, z3::expr>> bytes; // offset, value of each byte loaded
	// The instructions run from the routine's entry, in 64 bits: RAN more
	// than at SINCE, the last loop head's count, or 0.  Kept as a number
	// until a query needs the term, since every term made shifts what the
	// solver does with the others.
	z3::expr since;
	uint64_t ran = 0;
	z3::expr time() const { return (since + since.ctx().bv_val(ran, 64)).simplify(); }
	// What the loops on the way say of the time: assumed by the time
	// bound's queries alone, which are the only ones that need it.
	std::vector<z3::expr> timing;
	// Outside the iterations of the loops on the way: the instructions
	// run and the bytes read before SINCE, and the count of loads at it.
	// From them the time bound's A is reckoned, then proven.
	uint64_t ran_before = 0, read_before = 0;
	z3::expr loads_at_since;
	size_t satisfied = 0; // PC's first SATISFIED terms have a model, or the solver gave up on them
};

// The failures found, the first per property, and the instructions seen to
// store to or load from the routine's frame.
struct Findings {
	std::map<Property, Failure> found;
	std::set<uint32_t> frame_stores, frame_loads;
	DebugCounts debug;
	bool failed(Property p) const { return found.count(p); }
	void note(Property p, const std::string &why, const std::string &cx = "")
	{
		if (!found.count(p))
			found[p] = {p, why, cx};
	}
	// WHY added to what P already failed for, unless that says it already.
	void also(Property p, const std::string &why)
	{
		if (!found.count(p))
			return note(p, why);
		std::string &was = found[p].why;
		if (was.find(why) == std::string::npos)
			was += "; " + why;
	}
};

// A loop's summary, run once more from its invariant, as the sink sees it.
struct LoopRun {
	uint32_t head;
	const std::vector<Path> &again; // the paths back to the head
	std::function<z3::expr(const PathState &, const z3::expr &k)> invariant;
	z3::expr k; // the iteration count
	const PathState &from; // the head state the invariant describes
	const std::map<unsigned, int64_t> &stride; // the registers with a constant step
	std::string &said; // the invariant's line in the report
};

// Where the obligations of a walk go.
class Obligations {
public:
	virtual ~Obligations() = default;
	// Whether O holds on every input of P (or is taken to).
	virtual bool discharge(const Path &p, const Obligation &o) = 0;
	// P returned to its caller.
	virtual void returned(const Path &p) = 0;
	// The loop's checked run: kept invariant, and a ranking.
	virtual void loop_checked(const LoopRun &) = 0;
	// The instruction at ADDR accessed the routine's frame on P's way.
	virtual void frame_access(uint32_t addr, bool store) = 0;
	// The debugging checks at ADDR were discharged: its unwinding rules
	// (UNWOUND) and the locations of the variables SEEN.
	virtual void debug_checked(uint32_t, bool, const std::vector<std::string> &) {}
};

// Assumes every obligation and asks the solver nothing: an invariant
// trial only wants where its paths go.
class Assume : public Obligations {
public:
	bool discharge(const Path &, const Obligation &) override { return true; }
	void returned(const Path &) override {}
	void loop_checked(const LoopRun &) override {}
	void frame_access(uint32_t, bool) override {}
};

// Checks each obligation with the solver and records what fails, with a
// counterexample.
class Check : public Obligations {
public:
	Check(Solver &sv, const Contract &k, Findings &f, const Cfg &g, uint32_t align) :
		sv(sv), k(k), f(f), g(g), align(align)
	{}
	bool discharge(const Path &p, const Obligation &o) override;
	void returned(const Path &p) override;
	void loop_checked(const LoopRun &) override;
	void frame_access(uint32_t addr, bool store) override
	{
		(store ? f.frame_stores : f.frame_loads).insert(addr);
	}
	void debug_checked(uint32_t addr, bool unwound, const std::vector<std::string> &seen) override
	{
		if (unwound)
			f.debug.unwind.insert(addr);
		for (const std::string &v : seen)
			f.debug.locations.insert({addr, v});
	}
	unsigned returns = 0;
	std::vector<Path> returning; // the paths that returned, for the time bound
	const DebugChecks *debug = nullptr;

private:
	Solver &sv;
	const Contract &k;
	Findings &f;
	const Cfg &g;
	uint32_t align;
};

// The limit on instructions run in one proof.
constexpr unsigned STEP_LIMIT = 20000;

class Explorer {
public:
	Explorer(const Cfg &g, Contract &k, Solver &sv, Findings &f, Proof &proof) :
		g(g), k(k), sv(sv), f(f), proof(proof)
	{}

	// Runs paths from START until each returns, stops, comes back to
	// LOOP's head (BACKS) or leaves LOOP (EXITS); LOOP null for the whole
	// routine.
	void step_all(Path start, const Loop *loop, std::vector<Path> *backs, std::vector<Path> *exits,
		Obligations &sink);
	// Whether the path can go on where COND holds.
	bool feasible(Path &p, const z3::expr &cond);
	bool past_step_limit() const { return steps > STEP_LIMIT; }

	const Cfg &g;
	Contract &k;
	Solver &sv;
	Findings &f;
	Proof &proof;
	const DebugChecks *debug = nullptr;

private:
	unsigned steps = 0;
	unsigned releases = 0; // the frames released so far, for the names of their forgotten words

	// Runs IN on P: its loads checked by SINK, what they tell assumed, and
	// where it may go in NEXT.  False, and P as it was, for a store, which
	// ends the path.
	bool step(const Insn &in, Path &p, Obligations &sink, std::vector<Next> &next);
	// What IN, run on P, did to the frame's life, with r1 BEFORE it ran.
	void frame_life(const Insn &in, const z3::expr &before, Path &p, Obligations &sink);
	// P fails PROP for WHY on every input.
	void refuse(const Path &p, Property prop, const std::string &why, Obligations &sink);
};

// IN as a reason names it: "0xOFF: mnemonic operands (word)".
std::string named(const Insn &in);

// Whether WORD is a b or bc with AA set: it goes to one address wherever
// the routine lies, and no form knows it.
bool absolute_branch(uint32_t word);

// IN's step from ST, for the proof and for a replay alike; see explore.cpp.
Step step_in_section(const Insn &, const State &, const z3::expr &base);

#endif
