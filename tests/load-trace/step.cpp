/* SPDX-License-Identifier: MIT */
#include "step.h"

#include <stdexcept>

Stepper::Stepper(const Routine &routine) :
	addr_(routine.addr), size_(uint32_t(routine.code.size())), code_(decode(routine.code, routine.addr))
{}

Effect Stepper::step(const Logged &s) const
{
	const Insn &in = code_.at((s.pc - addr_) / 4);
	Effect e;
	e.text = in.text;
	if (!in.form || !in.form->run)
		return e;
	// What a load returns is in the log's next record, not in this one: the
	// word is run with every byte loaded 0, then 0xff, and must go to the
	// same place and reach the same address either way.
	auto run = [&](uint8_t loaded) {
		return ::step(
			in, StateOf<Num>(nums(s), {{}, [loaded](const Num &) { return Num(loaded, 8); }}));
	};
	StepOf<Num> a = run(0), b = run(0xff);
	auto goes = [](const StepOf<Num> &x) {
		for (const NextOf<Num> &n : x.next)
			if (n.cond)
				return n.target.v;
		throw std::logic_error("internal error: no successor of a word holds");
	};
	auto reaches = [](const StepOf<Num> &x) { return x.accesses.empty() ? 0 : x.accesses[0].addr.v; };
	if (goes(a) != goes(b) || reaches(a) != reaches(b))
		throw std::runtime_error("the semantics of " + in.text + " depend on what it loads");
	e.next = uint32_t(goes(a));
	e.known = true;
	e.links = in.form->links;
	e.memory = !a.accesses.empty();
	if (e.memory) {
		e.store = a.accesses[0].store;
		e.byte_load = !a.accesses[0].store && a.accesses[0].width == 1;
		e.address = uint32_t(a.accesses[0].addr.v);
	}
	return e;
}
