/* SPDX-License-Identifier: MIT */
// The machine state, the instruction forms the prover knows, and what each
// one does, as z3 terms.  The same terms serve the proof (symbolic state)
// and the comparison with the target (every input a numeral).
//
// What a word does is one pure function, step(): from a state it gives the
// next state, the memory accesses made, and where control may go.  It calls
// nothing back and changes nothing it is given; each tool reads what it
// wants off the result.
#ifndef PPC_SEMANTICS_H
#define PPC_SEMANTICS_H

#include <z3++.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "regs.h"

// Memory as a value: the bytes stored, oldest first, over a base that says
// what every other byte holds.  A byte is read as an ite-chain over the
// stores whose address may be its own, the newest first: a stored address
// syntactically equal to it gives the stored byte and ends the chain, one
// that differs from it by a non-zero numeral is skipped, any other is
// ite(address == stored address, stored byte, ...), and the chain ends in
// the base's byte.  That is exactly the machine's memory for any base: the
// skipped stores cannot alias, and the others are decided by the solver on
// the addresses themselves.  No arrays and no uninterpreted functions, so
// the prover's bit-blasting solver takes it as it is.
//
// BASE must be pure and deterministic, a byte for an address term, 8 bits.
// A base that names a fresh byte after the address term gives two terms of
// one address two bytes that may differ: more behaviours than the machine
// has, which a proof may assume (whatever holds of them holds of the
// machine's), never fewer.
struct Memory {
	struct Byte {
		z3::expr addr, value; // 32 and 8 bits
	};
	std::vector<Byte> stores;
	std::function<z3::expr(const z3::expr &addr)> base;

	z3::expr byte(const z3::expr &addr) const;
};

// The registers as terms, CR as its fields (regs.h), and the memory.
struct State : RegFile<z3::expr> {
	State(RegFile<z3::expr> regs, Memory mem) : RegFile(std::move(regs)), mem(std::move(mem)) {}
	Memory mem;
};
template <> z3::expr RegFile<z3::expr>::cr() const;

// A state whose every register is a fresh constant named PREFIX + its name, over
// the memory BASE.
State fresh_state(z3::context &c, const std::string &prefix, std::function<z3::expr(const z3::expr &)> base);
// Registers R as numerals, and back: a register that is no numeral throws
// std::runtime_error.
RegFile<z3::expr> numerals(z3::context &c, const Regs &r);
Regs numbers(const RegFile<z3::expr> &r);
// The value of E, a term of numerals: most of what a step gives from
// numerals is a numeral already, and is read as it is; the rest is
// simplified first, which costs z3 a simplifier of its own each time.
// Throws std::runtime_error if it is no number even so.
uint64_t value_of(const z3::expr &e);
// Whether C, a condition of numerals, holds; the semantics give most of
// them as true or false already, and only the rest are simplified.
bool holds(const z3::expr &c);

// One access to memory: a big-endian load or store of WIDTH bytes (1, 2 or
// 4) at ADDR, VALUE 8 * WIDTH bits: what was loaded, or what was stored.
struct Access {
	bool store;
	z3::expr addr;
	unsigned width;
	z3::expr value;
};

// Where control may go after one instruction: to TARGET when COND holds.
// The conditions of one instruction exclude each other and cover all cases.
struct Next {
	z3::expr cond;
	z3::expr target;
};

struct Step {
	State state; // after the instruction
	std::vector<Access> accesses; // in the order the instruction makes them
	std::vector<Next> next;
};

enum class Kind { Plain, Load, Store, Branch, Call, MoveToSpr };

// What a consumer may ask of a form besides its kind, so that none of them
// goes by the form's name: an add of an immediate to rA (or 0), a compare
// with an immediate; nothing else is asked for.
enum class Op { Other, AddImmediate, CompareImmediate };

// The operands of a form, by the architecture's field names (RT is named
// rD, RS rS), and CTR where the form reads it: what the special cases of
// its samples are made of (see sample_cases).
enum class Field {
	RT,
	RS,
	RA,
	RB,
	SI,
	UI,
	D,
	SH,
	MB,
	ME,
	Rc,
	BF,
	BFA,
	BT,
	BA,
	BB,
	BI,
	BO,
	BD,
	LI,
	FXM,
	BC,
	CTR
};

// A special case of the values a form reads, not of its operand fields
// alone (a shift of 32 or more, a carry in): shown by WORD run from REGS.
struct Case {
	const char *name;
	bool (*shown)(uint32_t word, const Regs &regs);
};

struct Form;
using Sampler = uint32_t (*)(const Form &, std::mt19937 &, Regs &regs);
using Run = std::vector<Next> (*)(z3::context &, uint32_t word, uint32_t pc, State &, std::vector<Access> &);

// Everything about one form, in one place: its encoding, its kind and what
// the tools ask of it, its semantics and how to sample it.
struct Form {
	const char *name;
	std::vector<std::string> cs_ids; // capstone's names for it
	uint32_t mask, match; // the fixed bits of its encoding
	bool (*valid)(uint32_t word); // operand combinations the form excludes
	Kind kind;
	// What it does; null for forms known only to be refused.  Use step().
	Run run;
	// A random word of the form, and the state it needs (load and store
	// addresses in the sample windows, branch targets in the code window).
	Sampler sample;
	std::vector<Field> operands = {};
	unsigned width = 0; // bytes a load or store moves
	bool indexed = false; // a load or store addressed by rA + rB
	bool update = false; // a load or store that writes its address to rA
	unsigned via = NREGS; // the register a branch takes its target from (LR, CTR)
	bool links = false; // sets LR to the next word: a call
	Op op = Op::Other;
	// Its samples must show each of these too, besides its operands' cases.
	std::vector<Case> cases = {};
	// The qemu-ppc CPU model (-cpu) that has the form, to compare it
	// under; null for qemu-ppc's default, which has every other form.  The
	// default CPU must refuse a form that names another, else the choice
	// says nothing.
	const char *cpu = nullptr;

	// An operand's value in WORD, its bits as they lie there (BD and LI in
	// words, not bytes); and the word of this form with the given operands,
	// those not named 0.
	uint32_t field(Field, uint32_t word) const;
	uint32_t encode(std::initializer_list<std::pair<Field, uint32_t>> values) const;
	bool has(Field f) const;
};

const std::vector<Form> &forms();
const Form *form_named(const std::string &name);

// WORD, a word of F, run at PC from ST.  F must have semantics (run).
Step step(const Form &f, uint32_t word, uint32_t pc, const State &st);

// The special cases of a form's operands that its samples must show the
// target, each at least once, besides random ones: every register operand
// 0 and equal to each other one, the top bit of each immediate set and
// clear, each CR field in each CR operand, each BO and BC, CTR 0 and 1.
// Only cases that a valid word of the form can show; and then every one of
// the form's own cases (Form::cases).
std::vector<std::string> sample_cases(const Form &);
// Those that WORD, run from REGS, shows.
std::vector<std::string> cases_shown(const Form &, uint32_t word, const Regs &regs);

#endif
