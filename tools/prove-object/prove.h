/* SPDX-License-Identifier: MIT */
// The proof: every path of the routine, loops summarised by invariants that
// z3 checks by induction, against the contract of the bounded string length.
#ifndef PROVE_OBJECT_PROVE_H
#define PROVE_OBJECT_PROVE_H

#include "cfg.h"
#include "elf.h"

#include <set>
#include <string>
#include <vector>

// The properties, in the order they are reported.
extern const std::vector<std::string> PROPERTIES;

struct Failure {
	std::string property;
	std::string why;
	std::string counterexample; // a "counterexample: ..." line, or empty
};

struct Proof {
	std::vector<Failure> failures; // at most one per property
	unsigned paths = 0, loops = 0, queries = 0;
	std::vector<std::string> invariants; // one line per loop summary
};

Proof prove(const Routine &, const std::vector<Insn> &, const Cfg &, const std::set<std::string> &trusted);

#endif
