/* SPDX-License-Identifier: MIT */
// Loop invariants, inferred by a Houdini-style elimination over candidate
// templates; see invariants.cpp for the templates and the scheme.
#ifndef PROVE_OBJECT_INVARIANTS_H
#define PROVE_OBJECT_INVARIANTS_H

#include "explore.h"

#include <string>
#include <vector>

// What summarising a loop gave: the paths that leave it from its
// invariant, and what the proof's report says of it.
struct LoopSummary {
	std::vector<Path> exits;
	std::string said; // the invariant's line in the report
	// Each iteration runs at most PER_BYTE instructions for each byte it
	// reads, when BOUNDED; if not, the loop failed time-bound through SINK.
	bool bounded = false;
	uint64_t per_byte = 0;
};

// Summarises LOOP, entered by the path ENTRY: infers an invariant, the
// loop's ID-th summary of the proof, by walks of X, checks it through SINK
// and gives the paths that leave the loop from it.
LoopSummary summarize(Explorer &x, const Contract &, Solver &, const Loop &loop, const Path &entry,
	unsigned id, Obligations &sink);

#endif
