/* SPDX-License-Identifier: MIT */
// Faulty copies of an object, one instruction word changed, for the checks
// that the prover rejects them.
#ifndef PROVE_OBJECT_PATCH_H
#define PROVE_OBJECT_PATCH_H

#include <string>

// KIND: compare-1 (the loop's compare against 0 compares against 1),
// halfword-load (the loop's first byte load loads a halfword), step-2 (the
// loop's first step of 1 steps by 2).  Returns a message on failure, "" on
// success.
std::string patch_object(const std::string &kind, const std::string &in, const std::string &out);

#endif
