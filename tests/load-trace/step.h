/* SPDX-License-Identifier: MIT */
// What one instruction of the routine did, as far as the load check cares,
// worked out by the prover's own decoder and semantics (tools/ppc) from the
// registers qemu logged before it: the trace and the proof read every word
// the same way, and a word that one of them does not know fails both.
#pragma once

#include <z3++.h>

#include <cstdint>
#include <map>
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
	explicit Stepper(const Routine &routine);

	bool contains(uint32_t pc) const { return pc - addr_ < size_; }

	// The routine's instruction at s.pc, run from the state s.
	Effect step(const Logged &s);

private:
	// A term of a word's semantics, over the unknowns of the parts of the
	// state it reads; its values, a numeral's or a condition's (1 or 0),
	// kept for each set of values of those parts that the log has shown.
	// The log holds some hundred thousand records of a few dozen words,
	// and most of their terms read no part or one that seldom changes:
	// z3 substitutes into a term and simplifies it once per new set.
	struct Term {
		z3::expr e;
		std::vector<unsigned> reads; // the parts of the state it uses
		z3::expr_vector unknowns; // and those parts' unknowns
		std::map<std::vector<uint32_t>, uint32_t> seen;
	};
	// Each word's semantics, run once from a state of unknowns: where it
	// may go and what it reaches, to be evaluated at each logged state.
	struct Word {
		Insn insn;
		std::vector<std::pair<Term, Term>> next; // condition and target
		std::vector<Access> accesses; // none, or the one it makes
		std::vector<Term> address; // the effective address of that one
	};
	z3::context c_;
	State unknown_;
	uint32_t addr_, size_;
	std::vector<Word> code_;
	Term term(const z3::expr &e) const;
	uint32_t value(Term &t, const Logged &s);
};
