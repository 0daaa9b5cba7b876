/* SPDX-License-Identifier: MIT */
// The instruction semantics compared with the target.
#ifndef PROVE_OBJECT_COMPARE_H
#define PROVE_OBJECT_COMPARE_H

#include <ostream>
#include <string>

// N random before-states per known form: "FORM INSN PC R0..R31 CR XER CTR LR".
void print_samples(unsigned n, unsigned seed, std::ostream &);

// Checks the runner's lines in RESULTS; writes the forms that never
// differed to TRUSTED_OUT.  Returns non-zero when any form failed.
int compare(const std::string &results, const std::string &trusted_out, std::ostream &);

#endif
