/* SPDX-License-Identifier: MIT */
// The proof: every path of the routine, loops summarised by invariants that
// z3 checks by induction, against the contract of the bounded string length.
// prove.cpp puts the parts together; each has its own file, named for it.
#ifndef PROVE_OBJECT_PROVE_H
#define PROVE_OBJECT_PROVE_H

#include "cfg.h"
#include "elf.h"
#include "properties.h"
#include "solver.h"

#include <set>
#include <string>
#include <vector>

struct Proof {
	std::vector<Failure> failures; // at most one per property
	unsigned paths = 0, loops = 0, queries = 0;
	uint64_t work = 0, largest_query = 0; // z3's units of work, in all and in the largest query
	uint32_t frame = 0; // the stack frame's size in bytes, 0 for none
	// Every path runs at most TIME_BASE + TIME_PER_BYTE * (bytes read)
	// instructions, when the proof has no failures.
	uint64_t time_base = 0, time_per_byte = 0;
	// The instructions that stored to or loaded from the frame, on the
	// proof's paths.  On a proof without failures none of them stores
	// outside the frame or reads more than a byte of the string.
	std::set<uint32_t> frame_stores, frame_loads;
	std::vector<std::string> invariants; // one line per loop summary
	std::string holds_for; // the processors it holds for (cpus.h)
	// What the debugging checks saw: whether the object has a table and
	// debugging information, the instructions whose rules were checked on
	// some path, the (instruction, variable) locations checked.
	bool table = false, info = false;
	unsigned unwind_checked = 0, locations_checked = 0;
};

// Throws Disagreement when the cross-check of SolverOptions finds z3 and
// cvc5 of two minds on a query.  A stack frame the routine makes is
// accepted (see Contract::frame); without one every store fails no-stores.
// CPU is the processor the build names, as -mcpu takes it, or "" for none:
// a form that not every 32-bit PowerPC has is refused unless CPU has it.
// With DEBUGGING, the unwinding table and the debugging information it
// holds are checked on the same paths (debug-checks.h).
struct Debugging;
Proof prove(const Routine &, const std::vector<Insn> &, const Cfg &, const std::set<std::string> &trusted,
	const std::string &cpu, const SolverOptions & = {}, const Debugging *debugging = nullptr);

#endif
