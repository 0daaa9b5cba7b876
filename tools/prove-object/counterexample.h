/* SPDX-License-Identifier: MIT */
// Counterexamples: an input on which an obligation fails, chosen by the
// solver, then run on numerals by the proof's own semantics (the Replay) so
// that only an input that fails when run is printed as one.
#ifndef PROVE_OBJECT_COUNTEREXAMPLE_H
#define PROVE_OBJECT_COUNTEREXAMPLE_H

#include "explore.h"

#include <string>
#include <vector>

// A failing obligation: NEG holds on some input of PATH.
struct Failing {
	Solver &sv;
	const Contract &k;
	const Cfg &g;
	uint32_t align; // the code section's
	const Path &path;
	const z3::expr &neg;
	const std::vector<Stray> &stray;
	Property prop; // the obligation's
};

// The input, when a run shows the failure; else why none is shown.
Counterexample counterexample(const Failing &);

#endif
