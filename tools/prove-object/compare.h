/* SPDX-License-Identifier: MIT */
// The instruction semantics compared with the target.
#ifndef PROVE_OBJECT_COMPARE_H
#define PROVE_OBJECT_COMPARE_H

#include "semantics.h"

#include <ostream>
#include <string>

// N before-states per known form, "FORM INSN PC R0..R31 CR XER CTR LR": one
// for each of its special cases (sample_cases), the rest random.  Only the
// forms that the qemu-ppc CPU model CPU is to run ("" for the default), a
// form of another CPU named FORM@CPU; the default CPU's states have a few
// of every other CPU's forms too, FORM@default, which it must refuse.
void print_samples(unsigned n, unsigned seed, const std::string &cpu, std::ostream &);

// Checks the runner's lines in RESULTS against the semantics of TABLE;
// writes the forms that never differed, and were compared in each of their
// special cases under their own CPU (and refused by the default one), to
// TRUSTED_OUT.  Returns non-zero when any form failed.
int compare(const std::string &results, const std::string &trusted_out, std::ostream &,
	const std::vector<Form> &table = forms());

#endif
