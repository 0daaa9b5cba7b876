/* SPDX-License-Identifier: MIT */
// Path exploration over the routine's control-flow graph.  Each path runs
// the routine's instructions on symbolic values from the entry until it
// returns, stops, or comes back to the head of the loop being walked; a
// loop met on the way is handed to the explorer's summariser, which gives
// back the paths that leave it, and those go on.  What the contract asks
// on the way (contract.h, debug-checks.h) goes to an Obligations sink,
// which the caller picks: the proof's own (check.h) checks it and records
// what fails, an invariant trial assumes it and asks nothing.
#ifndef PROVE_OBJECT_EXPLORE_H
#define PROVE_OBJECT_EXPLORE_H

#include "cfg.h"
#include "contract.h"
#include "debug-checks.h"
#include "solver.h"

#include <functional>
#include <map>
#include <memory>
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
	// What the loop whose head SINCE is says of its time, among TIMING:
	// within its PER_BYTE of its entry's time (SINCE + RAN) and LOADS;
	// null when no loop with a bound is on the way.  Its terms are the
	// entry's own: a term made during the walk would shift the solver's
	// later choices, and so the counterexamples.
	struct LoopTime {
		z3::expr since;
		uint64_t ran;
		z3::expr loads;
		uint64_t per_byte;
		z3::expr time() const { return (since + since.ctx().bv_val(ran, 64)).simplify(); }
	};
	std::shared_ptr<const LoopTime> since_loop = nullptr;
	size_t satisfied = 0; // PC's first SATISFIED terms have a model, or the solver gave up on them
};

// A loop's summary, run once more from its invariant, as the sink sees it.
struct LoopRun {
	uint32_t head;
	const std::vector<Path> &again; // the paths back to the head
	std::function<z3::expr(const PathState &, const z3::expr &k)> invariant;
	z3::expr k; // the iteration count
	const PathState &from; // the head state the invariant describes
	const std::map<Slot, int64_t> &stride; // the registers with a constant step
};

// Where the obligations of a walk go.
class Obligations {
public:
	virtual ~Obligations() = default;
	// Whether O holds on every input of P (or is taken to).
	virtual bool discharge(const Path &p, const Obligation &o) = 0;
	// P returned to its caller.
	virtual void returned(const Path &p) = 0;
	// The loop's checked run: kept invariant, and a ranking, which the
	// loop's line in the report is given (" ranked by ...", or empty).
	virtual std::string loop_checked(const LoopRun &) = 0;
	// The instruction at ADDR accessed the routine's frame on P's way.
	virtual void frame_access(uint32_t addr, bool store) = 0;
	// PROP fails for WHY, found outright, by no obligation of a path: the
	// solver gave up on a loop's invariant.
	virtual void failed(Property prop, const std::string &why) = 0;
	// The debugging checks at ADDR were discharged: its unwinding rules
	// (UNWOUND) and the locations of the variables SEEN.
	virtual void debug_checked(uint32_t, bool, const std::vector<std::string> &) {}
};

// Assumes every obligation and asks the solver nothing: an invariant
// trial only wants where its paths go.  What fails outright, whatever the
// path, it passes on to the sink of the walk it was made in.
class Assume : public Obligations {
public:
	explicit Assume(Obligations &outer) : outer(outer) {}
	bool discharge(const Path &, const Obligation &) override { return true; }
	void returned(const Path &) override {}
	std::string loop_checked(const LoopRun &) override { return ""; }
	void frame_access(uint32_t, bool) override {}
	void failed(Property prop, const std::string &why) override { outer.failed(prop, why); }

private:
	Obligations &outer;
};

// The limit on instructions run in one proof.
constexpr unsigned STEP_LIMIT = 20000;

// What a walk that stops at a loop's head gives back: the paths that came
// back to the head, and those that left the loop.
struct Walk {
	std::vector<Path> backs, exits;
};

class Explorer;
// How the explorer gets past LOOP, met by the path ENTRY: the paths that
// leave it, what the loop owes checked by SINK on the way.
using Summariser =
	std::function<std::vector<Path>(Explorer &, const Loop &loop, const Path &entry, Obligations &sink)>;

class Explorer {
public:
	// DEBUG null when the object has nothing of the kind to check.
	Explorer(
		const Cfg &g, const Contract &k, Solver &sv, const DebugChecks *debug, Summariser summarise) :
		g(g),
		k(k), sv(sv), debug(debug), summarise(std::move(summarise))
	{}

	// Runs paths from START until each returns (to SINK), stops, comes
	// back to LOOP's head or leaves LOOP; LOOP null for the whole routine.
	Walk walk(Path start, const Loop *loop, Obligations &sink);
	bool past_step_limit() const { return steps > STEP_LIMIT; }

private:
	const Cfg &g;
	const Contract &k;
	Solver &sv;
	const DebugChecks *debug;
	Summariser summarise;
	unsigned steps = 0;
	unsigned releases = 0; // the frames released so far, for the names of their forgotten words

	// Whether the path can go on where COND holds.
	bool feasible(Path &p, const z3::expr &cond);
	// Runs IN on P: its loads checked by SINK, what they tell assumed, and
	// where it may go in NEXT.  False, and P as it was, for a store, which
	// ends the path.
	bool step(const Insn &in, Path &p, Obligations &sink, std::vector<Next> &next);
	// What IN, run on P, did to the frame's life, with r1 BEFORE it ran.
	void frame_life(const Insn &in, const z3::expr &before, Path &p, Obligations &sink);
	// P fails PROP for WHY on every input.
	void refuse(const Path &p, Property prop, const std::string &why, Obligations &sink);
};

// The bytes P read since its last loop head, when that is one number; else 0.
uint64_t read_since(const Path &p);

// IN as a reason names it: "0xOFF: mnemonic operands (word)".
std::string named(const Insn &in);

// Whether WORD is a b or bc with AA set: it goes to one address wherever
// the routine lies, and no form knows it.
bool absolute_branch(uint32_t word);

// IN's step from ST, for the proof (terms) and for a replay (numbers)
// alike; see explore.cpp.
template <class T> StepOf<T> step_in_section(const Insn &, const StateOf<T> &, const T &base);

#endif
