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

// What a load returns stays unknown: the next record of the log holds
// what was really loaded, and no form's next address depends on it.
State unknown_state(z3::context &c)
{
	z3::expr loaded = c.bv_const("loaded", 8);
	return fresh_state(c, "", [loaded](const z3::expr &) { return loaded; });
}

} // namespace

Stepper::Term Stepper::term(const z3::expr &e) const
{
	Term t{e, {}, z3::expr_vector(e.ctx()), {}};
	reads(e, unknown_, t.reads);
	for (unsigned i : t.reads)
		t.unknowns.push_back(unknown_[i]);
	return t;
}

Stepper::Stepper(const Routine &routine) :
	unknown_(unknown_state(c_)), addr_(routine.addr), size_(uint32_t(routine.code.size()))
{
	for (const Insn &in : decode(routine.code, routine.addr)) {
		Word w{in, {}, {}, {}};
		if (in.form && in.form->run) {
			Step s = ::step(in, unknown_);
			for (const Next &n : s.next)
				w.next.emplace_back(term(n.cond), term(n.target));
			w.accesses = s.accesses;
			for (const Access &a : w.accesses)
				w.address.push_back(term(a.addr));
		}
		code_.push_back(std::move(w));
	}
}

// T's value in the state S: a numeral's, or 1 or 0 for a condition, unless
// T depends on the value a load returned, which the log alone cannot say.
uint32_t Stepper::value(Term &t, const Logged &s)
{
	std::vector<uint32_t> key;
	for (unsigned i : t.reads)
		key.push_back(s[i]);
	auto known = t.seen.find(key);
	if (known != t.seen.end())
		return known->second;
	// Numerals of the parts it reads alone, each as numerals() makes it:
	// the whole file's would be forty-odd terms for each new set.
	z3::expr_vector values(c_);
	for (unsigned i : t.reads)
		values.push_back(c_.bv_val(s[i], reg_bits(i)));
	z3::expr_vector unknowns = t.unknowns;
	z3::expr v = t.e.substitute(unknowns, values).simplify();
	if (!v.is_numeral() && !v.is_true() && !v.is_false())
		throw std::runtime_error("the semantics of a word depend on what it loads: " + v.to_string());
	uint32_t n = v.is_true() ? 1 : v.is_false() ? 0 : uint32_t(v.get_numeral_uint64());
	t.seen.emplace(std::move(key), n);
	return n;
}

Effect Stepper::step(const Logged &s)
{
	Word &w = code_.at((s.pc - addr_) / 4);
	Effect e;
	e.text = w.insn.text;
	if (w.next.empty())
		return e;
	// The conditions exclude each other and cover every state.
	for (auto &[cond, target] : w.next)
		if (value(cond, s))
			e.next = value(target, s);
	e.known = true;
	e.links = w.insn.form->links;
	e.memory = !w.accesses.empty();
	if (e.memory) {
		const Access &a = w.accesses[0];
		e.store = a.store;
		e.byte_load = !a.store && a.width == 1;
		e.address = value(w.address[0], s);
	}
	return e;
}
