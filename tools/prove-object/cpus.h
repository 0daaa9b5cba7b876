/* SPDX-License-Identifier: MIT */
// The processors a proof holds for.  Every form the prover knows is on
// every 32-bit PowerPC but those compared under a CPU model of their own
// (Form::cpu), which qemu-ppc's default CPU, a 750, must refuse: a proof of
// code that uses one of those holds only for the processor the build names,
// and only when that processor has the form.
#ifndef PROVE_OBJECT_CPUS_H
#define PROVE_OBJECT_CPUS_H

#include "semantics.h"

#include <string>

// Said of a proof whose forms every 32-bit PowerPC has.
extern const char *const EVERY_CPU;

// Why F may not be run on CPU, a -mcpu name as GCC or clang takes it ("" for
// none named); empty when it may.
std::string not_on(const Form &f, const std::string &cpu);

#endif
