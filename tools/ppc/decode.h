/* SPDX-License-Identifier: MIT */
// Instructions of the routine, decoded by capstone and matched to the forms
// the prover knows.
#ifndef PPC_DECODE_H
#define PPC_DECODE_H

#include "semantics.h"

#include <cstdint>
#include <string>
#include <vector>

struct Insn {
	uint32_t addr;
	uint32_t word;
	const Form *form; // null: capstone or the form table does not know it
	std::string text; // capstone's rendering, for messages
};

// One instruction per 4 bytes of CODE, the first at address BASE.
std::vector<Insn> decode(const std::vector<uint8_t> &code, uint32_t base);

// One word on its own, as the comparison with the target needs it.
Insn decode_word(uint32_t word, uint32_t addr);

// IN run from ST (see semantics.h); IN must be of a form with semantics.
template <class T> StepOf<T> step(const Insn &in, const StateOf<T> &st)
{
	return step(*in.form, in.word, in.addr, st);
}

#endif
