/* SPDX-License-Identifier: MIT */
#include "step.h"

#include <stdexcept>

namespace {

// Whether E is or holds the term X.
bool mentions(const z3::expr &e, const z3::expr &x)
{
	if (z3::eq(e, x))
		return true;
	if (e.is_app())
		for (unsigned i = 0; i < e.num_args(); i++)
			if (mentions(e.arg(i), x))
				return true;
	return false;
}

// What a load returns is in the log's next record, not in the one before
// the word, so a word whose next address or access depends on it cannot be
// followed from the log.  No form's does: each word of the routine is run
// once from a state of unknowns, every byte loaded one more unknown, which
// none of those terms may hold, whatever the registers.
void check_follows(const Insn &in)
{
	z3::context c;
	z3::expr loaded = c.bv_const("loaded", 8);
	Step s = step(in, fresh_state(c, "", [loaded](const z3::expr &) { return loaded; }));
	bool depends = false;
	for (const Next &n : s.next)
		depends |= mentions(n.cond, loaded) || mentions(n.target, loaded);
	for (const Access &a : s.accesses)
		depends |= mentions(a.addr, loaded);
	if (depends)
		throw std::runtime_error("the semantics of " + in.text + " depend on what it loads");
}

} // namespace

Stepper::Stepper(const Routine &routine) :
	addr_(routine.addr), size_(uint32_t(routine.code.size())), code_(decode(routine.code, routine.addr))
{
	for (const Insn &in : code_)
		if (in.form && in.form->run)
			check_follows(in);
}

Effect Stepper::step(const Logged &s) const
{
	const Insn &in = code_.at((s.pc - addr_) / 4);
	Effect e;
	e.text = in.text;
	if (!in.form || !in.form->run)
		return e;
	// Any byte will do for what it loads (see check_follows).
	StepOf<Num> x = ::step(in, StateOf<Num>(nums(s), {{}, [](const Num &) { return Num(0, 8); }}));
	for (const NextOf<Num> &n : x.next)
		if (n.cond)
			e.next = uint32_t(n.target.v);
	e.known = true;
	e.links = in.form->links;
	e.memory = !x.accesses.empty();
	if (e.memory) {
		e.store = x.accesses[0].store;
		e.byte_load = !x.accesses[0].store && x.accesses[0].width == 1;
		e.address = uint32_t(x.accesses[0].addr.v);
	}
	return e;
}
