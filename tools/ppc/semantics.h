/* SPDX-License-Identifier: MIT */
// The machine state, the instruction forms the prover knows, and what each
// one does, as z3 terms.  The same terms serve the proof (symbolic state)
// and the comparison with the target (every input a numeral).
#ifndef PPC_SEMANTICS_H
#define PPC_SEMANTICS_H

#include <z3++.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "windows.h"

// Indices into State::v.  CR is kept as its eight 4-bit fields so that a
// loop that sets CR0 still leaves CR2-CR4 recognisably untouched.
enum Var : unsigned {
	R0 = 0,
	CR0 = 32,
	XER = 40,
	CTR,
	LR,
	NLOADS, // bytes loaded so far: not machine state, the proof's count
	NVARS
};
std::string var_name(unsigned v);

// What the ABI has a callee give back as it found it: r1, r2, r13-r31, and
// CR fields CR_KEPT_FIRST to CR_KEPT_LAST, bits CR_KEPT of the 32-bit CR.
inline bool callee_saved(unsigned gpr) { return gpr == 1 || gpr == 2 || gpr >= 13; }
constexpr unsigned CR_KEPT_FIRST = 2, CR_KEPT_LAST = 4;
constexpr uint32_t CR_KEPT = 0x00fff000;

struct State {
	std::vector<z3::expr> v;
	z3::expr &r(unsigned i) { return v[R0 + i]; }
	z3::expr cr() const; // the 32-bit CR assembled from its fields
	void set_cr(const z3::expr &cr32);
};

// A state whose every part is a fresh constant named PREFIX + part.
State fresh_state(z3::context &c, const std::string &prefix);

// What the instruction needs from its surroundings: memory.
struct Memory {
	virtual ~Memory() = default;
	// A big-endian load of WIDTH bytes (1, 2 or 4) from ADDR; the memory may
	// record, check or refuse it.
	virtual z3::expr load(State &st, const z3::expr &addr, unsigned width) = 0;
};

// Where control may go after one instruction: to TARGET when COND holds.
// The conditions of one instruction exclude each other and cover all cases.
struct Next {
	z3::expr cond;
	z3::expr target;
};

enum class Kind { Plain, Load, Store, Branch, Call, MoveToSpr };

// The operands of a form, by the architecture's field names (RT is named
// rD, RS rS), and CTR where the form reads it: what the special cases of
// its samples are made of (see sample_cases).
enum class Field { RT, RS, RA, RB, SI, UI, D, SH, MB, ME, Rc, BF, BFA, BT, BA, BB, BI, BO, BD, LI, FXM, CTR };

struct Form {
	const char *name;
	std::vector<std::string> cs_ids; // capstone's names for it
	uint32_t mask, match;         // the fixed bits of its encoding
	bool (*valid)(uint32_t word); // operand combinations the form excludes
	Kind kind;
	// What it does at PC; null for forms known only to be refused (stores).
	std::vector<Next> (*run)(z3::context &, uint32_t word, uint32_t pc, State &, Memory &);
	// A random word of the form, and the state it needs (load addresses in
	// the sample data window, branch targets in the code window).
	uint32_t (*sample)(std::mt19937 &, uint32_t regs[36]);
	std::vector<Field> operands = {};
};

const std::vector<Form> &forms();
const Form *form_named(const std::string &name);

// The same forms with one flaw on purpose: addi, addis and the loads that
// allow it take rA = 0 for r0, not for the literal 0.  The comparison with
// the target must refuse each of them.
const std::vector<Form> &forms_with_ra0_as_r0();

// The special cases of a form's operands that its samples must show the
// target, each at least once, besides random ones: every register operand
// 0 and equal to each other one, the top bit of each immediate set and
// clear, each CR field in each CR operand, each BO, CTR 0 and 1.  Only
// cases that a valid word of the form can show.
std::vector<std::string> sample_cases(const Form &);
// Those that WORD, run from REGS (r0-r31, CR, XER, CTR, LR), shows.
std::vector<std::string> cases_shown(const Form &, uint32_t word, const uint32_t regs[36]);

// The address a load or store form reaches from ST: rA, or 0 for r0, plus
// its displacement (D-form) or rB (X-form).  Stores have no run; this is
// what is known of them.
z3::expr effective_address(z3::context &, uint32_t word, State &);

#endif
