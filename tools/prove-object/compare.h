/* SPDX-License-Identifier: MIT */
// The instruction semantics compared with the target.
#ifndef PROVE_OBJECT_COMPARE_H
#define PROVE_OBJECT_COMPARE_H

#include "semantics.h"

#include <ostream>
#include <string>

// N before-states per known form, "FORM INSN PC R0..R31 CR XER CTR LR": one
// for each of its special cases (sample_cases), the rest random.
void print_samples(unsigned n, unsigned seed, std::ostream &);

// Checks the runner's lines in RESULTS against the semantics of TABLE;
// writes the forms that never differed, and were compared in each of their
// special cases, to TRUSTED_OUT.  Returns non-zero when any form failed.
int compare(const std::string &results, const std::string &trusted_out, std::ostream &,
	const std::vector<Form> &table = forms());

#endif
