/* SPDX-License-Identifier: MIT */
#include "step.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Which parts of the state E's unknowns stand for, added to OUT.
void reads(const z3::expr &e, const State &st, std::vector<unsigned> &out)
{
	if (e.is_const() && !e.is_numeral()) {
		for (unsigned i = 0; i < NREGS; i++)
			if (z3::eq(e, st[i]) && std::find(out.begin(), out.end(), i) == out.end())
				out.push_back(i);
		return;
	}
	if (e.is_app())
		for (unsigned i = 0; i < e.num_args(); i++)
			reads(e.arg(i), st, out);
}

} // namespace

Stepper::Stepper(const Routine &routine) : addr_(routine.addr), size_(uint32_t(routine.code.size()))
{
	// What a load returns stays unknown: the next record of the log holds
	// what was really loaded, and no form's next address depends on it.
	z3::expr loaded = c_.bv_const("loaded", 8);
	State st = fresh_state(c_, "", [loaded](const z3::expr &) { return loaded; });
	for (const Insn &in : decode(routine.code, routine.addr)) {
		Word w{in, {}, {}, {}, z3::expr_vector(c_)};
		if (in.form && in.form->run) {
			Step s = ::step(in, st);
			w.next = s.next;
			w.accesses = s.accesses;
		}
		for (const Next &n : w.next) {
			reads(n.cond, st, w.reads);
			reads(n.target, st, w.reads);
		}
		for (const Access &a : w.accesses)
			reads(a.addr, st, w.reads);
		for (unsigned i : w.reads)
			w.unknowns.push_back(st[i]);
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

Effect Stepper::step(const Logged &s)
{
	const Word &w = code_.at((s.pc - addr_) / 4);
	Effect e;
	e.text = w.insn.text;
	if (w.next.empty())
		return e;
	RegFile<z3::expr> logged = numerals(c_, s);
	z3::expr_vector values(c_);
	for (unsigned i : w.reads)
		values.push_back(logged[i]);
	// The conditions exclude each other and cover every state.
	for (const Next &n : w.next)
		if (at(w, n.cond, values).is_true())
			e.next = number(w, n.target, values);
	e.known = true;
	e.links = w.insn.form->links;
	e.memory = !w.accesses.empty();
	if (e.memory) {
		const Access &a = w.accesses[0];
		e.store = a.store;
		e.byte_load = !a.store && a.width == 1;
		e.address = number(w, a.addr, values);
	}
	return e;
}
