/* SPDX-License-Identifier: MIT */
// The machine state, the instruction forms the prover knows, and what each
// one does, written once over two kinds of value: z3 terms, for the proof
// (symbolic state) and the comparison with the target, and numbers (Num,
// num.h), for the runs on numbers (a counterexample's replay, the load
// trace, the debugger's judge).  Every run function is a template over the
// value, and a form's record holds both of its instantiations
// (Semantics), so that no form has one kind without the other; the
// comparison with the target runs both on every state it reads and holds
// them to the same results.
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
#include <type_traits>
#include <utility>
#include <vector>

#include "num.h"
#include "regs.h"

// What the semantics make their constants with, for each kind of value: a
// term needs its context, a number nothing.
template <class T> struct Domain;
template <> struct Domain<z3::expr> {
	z3::context &c;
	z3::expr num(uint64_t v, unsigned bits = 32) const { return c.bv_val(v & Num::mask(bits), bits); }
	z3::expr truth(bool b) const { return c.bool_val(b); }
};
template <> struct Domain<Num> {
	Num num(uint64_t v, unsigned bits = 32) const { return Num(v, bits); }
	bool truth(bool b) const { return b; }
};
// A condition on values of T: a Boolean term, or a bool.
template <class T> using Cond = decltype(std::declval<T>() == std::declval<T>());

// A term simplified, a number as it is: the semantics simplify their terms
// where they build them, which numbers need not.
inline z3::expr simp(const z3::expr &e) { return e.simplify(); }
inline Num simp(const Num &n) { return n; }
inline bool simp(bool b) { return b; }
// Whether a condition is true as it stands: a term that is the literal
// true (as the semantics give a simplified one), a bool that is.
inline bool known_true(const z3::expr &c) { return c.is_true(); }
inline bool known_true(bool c) { return c; }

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
//
// On numbers, every address is known: a byte is the newest store's at its
// address, else the base's.
template <class T> struct MemoryOf {
	struct Byte {
		T addr, value; // 32 and 8 bits
	};
	std::vector<Byte> stores;
	std::function<T(const T &addr)> base;

	T byte(const T &addr) const;
};
template <> z3::expr MemoryOf<z3::expr>::byte(const z3::expr &addr) const;
template <> Num MemoryOf<Num>::byte(const Num &addr) const;
using Memory = MemoryOf<z3::expr>;

// The registers, CR as its fields (regs.h), and the memory.
template <class T> struct StateOf : RegFile<T> {
	StateOf(RegFile<T> regs, MemoryOf<T> mem) : RegFile<T>(std::move(regs)), mem(std::move(mem)) {}
	MemoryOf<T> mem;
};
using State = StateOf<z3::expr>;
inline Domain<z3::expr> domain_of(const RegFile<z3::expr> &r) { return {r[0].ctx()}; }
inline Domain<Num> domain_of(const RegFile<Num> &) { return {}; }
template <> z3::expr RegFile<z3::expr>::cr() const;
template <> Num RegFile<Num>::cr() const;

// A state whose every register is a fresh constant named PREFIX + its name, over
// the memory BASE.
State fresh_state(z3::context &c, const std::string &prefix, std::function<z3::expr(const z3::expr &)> base);
// Registers R as numerals, and back: a register that is no numeral throws
// std::runtime_error.
RegFile<z3::expr> numerals(z3::context &c, const Regs &r);
Regs numbers(const RegFile<z3::expr> &r);
// Registers R as numbers of their widths, and back.
RegFile<Num> nums(const Regs &r);
Regs numbers(const RegFile<Num> &r);
// The value of E, a term of numerals: most of what a step gives from
// numerals is a numeral already, and is read as it is; the rest is
// simplified first, which costs z3 a simplifier of its own each time.
// Throws std::runtime_error if it is no number even so.
uint64_t value_of(const z3::expr &e);
// Whether C, a condition of numerals, holds; the semantics give most of
// them as true or false already, and only the rest are simplified.
bool holds(const z3::expr &c);
// The same of numbers, as they are.
inline uint64_t value_of(const Num &n) { return n.v; }
inline bool holds(bool c) { return c; }

// One access to memory: a big-endian load or store of WIDTH bytes (1, 2 or
// 4) at ADDR, VALUE 8 * WIDTH bits: what was loaded, or what was stored.
template <class T> struct AccessOf {
	bool store;
	T addr;
	unsigned width;
	T value;
};
using Access = AccessOf<z3::expr>;

// Where control may go after one instruction: to TARGET when COND holds.
// The conditions of one instruction exclude each other and cover all cases.
template <class T> struct NextOf {
	Cond<T> cond;
	T target;
};
using Next = NextOf<z3::expr>;

template <class T> struct StepOf {
	StateOf<T> state; // after the instruction
	std::vector<AccessOf<T>> accesses; // in the order the instruction makes them
	std::vector<NextOf<T>> next;
};
using Step = StepOf<z3::expr>;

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
// What a run function gives, and what it adds its accesses to.
template <class T> using Nexts = std::vector<NextOf<T>>;
template <class T> using Accesses = std::vector<AccessOf<T>>;
template <class T>
using Run = Nexts<T> (*)(const Domain<T> &, uint32_t word, uint32_t pc, StateOf<T> &, Accesses<T> &);

// What a form does, on both kinds of value, made of one generic function
// (a lambda whose value parameters are auto): its two instantiations, the
// one constructor's, so that the runs on numbers and the proof's terms are
// the same code.  Empty for a form known only to be refused.
class Semantics {
public:
	Semantics() = default;
	template <class F> explicit Semantics(F f) : term_(f), number_(f) {}
	explicit operator bool() const { return term_ != nullptr; }
	template <class T>
	Nexts<T> operator()(
		const Domain<T> &d, uint32_t word, uint32_t pc, StateOf<T> &st, Accesses<T> &acc) const
	{
		if constexpr (std::is_same_v<T, Num>)
			return number_(d, word, pc, st, acc);
		else
			return term_(d, word, pc, st, acc);
	}

private:
	Run<z3::expr> term_ = nullptr;
	Run<Num> number_ = nullptr;
};
// The semantics of the run function template named (a template over the
// value, deduced from its arguments), on both kinds of value.  Variadic
// only so that the name's template arguments may hold commas.
#define SEMANTICS(...)                                                                                       \
	Semantics([](const auto &c, uint32_t w, uint32_t pc, auto &st, auto &acc) {                          \
		return __VA_ARGS__(c, w, pc, st, acc);                                                       \
	})

// Everything about one form, in one place: its encoding, its kind and what
// the tools ask of it, its semantics and how to sample it.
struct Form {
	const char *name;
	std::vector<std::string> cs_ids; // capstone's names for it
	uint32_t mask, match; // the fixed bits of its encoding
	bool (*valid)(uint32_t word); // operand combinations the form excludes
	Kind kind;
	// What it does; empty for forms known only to be refused.  Use step().
	Semantics run;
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

// WORD, a word of F, run at PC from ST, terms or numbers.  F must have
// semantics (run).
template <class T> StepOf<T> step(const Form &f, uint32_t word, uint32_t pc, const StateOf<T> &st);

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
