/* SPDX-License-Identifier: MIT */
// Loop invariants, inferred by a Houdini-style elimination over candidate
// templates; see invariants.cpp for the templates and the scheme.
#ifndef PROVE_OBJECT_INVARIANTS_H
#define PROVE_OBJECT_INVARIANTS_H

#include "explore.h"

#include <vector>

// Summarises LOOP, entered by the path ENTRY: infers an invariant, checks
// it (through SINK) and returns the paths that leave the loop from it.
// The bytes P read since its last loop head, when that is one number; else 0.
uint64_t read_since(const Path &p);

std::vector<Path> summarize(Explorer &, const Loop &loop, const Path &entry, Obligations &sink);

#endif
