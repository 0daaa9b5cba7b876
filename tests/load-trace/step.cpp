/* SPDX-License-Identifier: MIT */
#include "step.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Records the one access a load makes.  Its value stays unknown: the next
// record of the log holds what was really loaded, and no form's next
// address depends on the value it loads.
struct Seen : Memory {
	std::vector<z3::expr> address;
	unsigned width = 0;
	z3::expr load(State &, const z3::expr &addr, unsigned w) override
	{
		address = {addr};
		width = w;
		return addr.ctx().bv_const("loaded", 8 * w);
	}
};

// Which parts of the state E's unknowns stand for, added to OUT.
void reads(const z3::expr &e, const State &st, std::vector<unsigned> &out)
{
	if (e.is_const() && !e.is_numeral()) {
		for (unsigned i = 0; i < st.v.size(); i++)
			if (z3::eq(e, st.v[i]) && std::find(out.begin(), out.end(), i) == out.end())
				out.push_back(i);
		return;
	}
	if (e.is_app())
		for (unsigned i = 0; i < e.num_args(); i++)
			reads(e.arg(i), st, out);
}

}  // namespace

Stepper::Stepper(const Routine &routine)
    : addr_(routine.addr), size_(uint32_t(routine.code.size()))
{
	State st = fresh_state(c_, "");
	for (const Insn &in : decode(routine.code, routine.addr)) {
		Word w{in, {}, {}, 0, {}, z3::expr_vector(c_)};
		State s = st;
		if (in.form && in.form->kind == Kind::Store) {
			w.address = {effective_address(c_, in.word, s)};
			// No store branches: it goes on to the next word.
			w.next = {{c_.bool_val(true), c_.bv_val(in.addr + 4, 32)}};
		} else if (in.form && in.form->run) {
			Seen mem;
			w.next = in.form->run(c_, in.word, in.addr, s, mem);
			w.address = mem.address;
			w.width = mem.width;
		}
		for (const Next &n : w.next) {
			reads(n.cond, st, w.reads);
			reads(n.target, st, w.reads);
		}
		for (const z3::expr &a : w.address)
			reads(a, st, w.reads);
		for (unsigned i : w.reads)
			w.unknowns.push_back(st.v[i]);
		code_.push_back(w);
	}
}

// E's value in the state VALUES: a numeral, unless E depends on the value a
// load returned, which the log alone cannot say.
z3::expr Stepper::at(const Word &w, z3::expr e, const z3::expr_vector &values)
{
	z3::expr_vector unknowns = w.unknowns;
	z3::expr v = e.substitute(unknowns, values).simplify();
	if (!v.is_numeral() && !v.is_true() && !v.is_false())
		throw std::runtime_error("the semantics of a word depend on what it loads: " + v.to_string());
	return v;
}

uint32_t Stepper::number(const Word &w, const z3::expr &e, const z3::expr_vector &values)
{
	return uint32_t(at(w, e, values).get_numeral_uint64());
}

Effect Stepper::step(const Regs &s)
{
	const Word &w = code_.at((s.pc - addr_) / 4);
	Effect e;
	e.text = w.insn.text;
	if (w.next.empty())
		return e;
	z3::expr_vector values(c_);
	for (unsigned i : w.reads) {
		if (i < 32)
			values.push_back(c_.bv_val(s.gpr[i], 32));
		else if (i < CR0 + 8)
			values.push_back(c_.bv_val(s.cr >> (28 - 4 * (i - CR0)) & 15, 4));
		else
			values.push_back(c_.bv_val(i == XER ? s.xer : i == CTR ? s.ctr : i == LR ? s.lr : 0, 32));
	}
	// The conditions exclude each other and cover every state.
	for (const Next &n : w.next)
		if (at(w, n.cond, values).is_true())
			e.next = number(w, n.target, values);
	e.known = true;
	e.links = w.insn.form->kind == Kind::Call;
	e.store = w.insn.form->kind == Kind::Store;
	e.memory = !w.address.empty();
	e.byte_load = w.width == 1;
	if (e.memory)
		e.address = number(w, w.address[0], values);
	return e;
}
