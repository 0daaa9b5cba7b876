/* SPDX-License-Identifier: MIT */
// What one instruction of the routine did, as far as the load check cares,
// worked out by the prover's own decoder and semantics (tools/ppc), run on
// the numbers qemu logged before it: the trace and the proof read every
// word the same way, and a word that one of them does not know fails both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decode.h"
#include "elf.h"
#include "qemu_log.h"
#include "semantics.h"

struct Effect {
	std::string text; // as capstone prints it, for messages
	bool known = false; // a form the decoder knows and can follow
	bool memory = false; // loads or stores
	bool store = false;
	bool byte_load = false;
	uint32_t address = 0; // the effective address of the access
	bool links = false; // a branch that sets LR: a call
	uint32_t next = 0; // where execution goes after it
};

class Stepper {
public:
	// Throws std::runtime_error if where a word of the routine goes, or
	// what it reaches, depends on what it loads, which the log cannot say.
	explicit Stepper(const Routine &routine);

	bool contains(uint32_t pc) const { return pc - addr_ < size_; }

	// The routine's instruction at s.pc, run on the numbers of the state s.
	Effect step(const Logged &s) const;

private:
	uint32_t addr_, size_;
	std::vector<Insn> code_;
};
