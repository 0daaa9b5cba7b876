/* SPDX-License-Identifier: MIT */
// The proof's own sink of obligations: each one asked of the solver on its
// path, and what fails recorded, the first per property, with a
// counterexample (counterexample.h).
#ifndef PROVE_OBJECT_CHECK_H
#define PROVE_OBJECT_CHECK_H

#include "explore.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// The failures found, the first per property, and the instructions seen to
// store to or load from the routine's frame.
struct Findings {
	std::map<Property, Failure> found;
	std::set<uint32_t> frame_stores, frame_loads;
	DebugCounts debug;
	bool failed(Property p) const { return found.count(p); }
	void note(Property p, const std::string &why, const Counterexample &cx = {})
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

// Checks each obligation with the solver and records what fails, with a
// counterexample.
class Check : public Obligations {
public:
	// DEBUG null when the object has nothing of the kind to check.
	Check(Solver &sv, const Contract &k, Findings &f, const Cfg &g, uint32_t align,
		const DebugChecks *debug) :
		sv(sv),
		k(k), f(f), g(g), align(align), debug(debug)
	{}
	bool discharge(const Path &p, const Obligation &o) override;
	void returned(const Path &p) override;
	std::string loop_checked(const LoopRun &) override;
	void frame_access(uint32_t addr, bool store) override
	{
		(store ? f.frame_stores : f.frame_loads).insert(addr);
	}
	void failed(Property prop, const std::string &why) override { f.note(prop, why); }
	void debug_checked(uint32_t addr, bool unwound, const std::vector<std::string> &seen) override
	{
		if (unwound)
			f.debug.unwind.insert(addr);
		for (const std::string &v : seen)
			f.debug.locations.insert({addr, v});
	}
	unsigned returns = 0;
	std::vector<Path> returning; // the paths that returned, for the time bound

private:
	Solver &sv;
	const Contract &k;
	Findings &f;
	const Cfg &g;
	uint32_t align;
	const DebugChecks *debug;
};

#endif
