/* SPDX-License-Identifier: MIT */
// Building a counterexample, replaying it on numerals and judging the run;
// see counterexample.h.
#include "counterexample.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <random>

using z3::expr;

namespace {

// A counterexample is replayed only while it fits in a few MiB.
constexpr uint64_t REPLAY_LIMIT = 4u << 20;
// The instructions one run may take, on numerals: 64 for each byte laid
// out and 4096 more, and never more than RUN_LIMIT.  A run cut there is no
// verdict: it neither shows the failure nor clears the input.
constexpr uint64_t RUN_PER_BYTE = 64, RUN_BASE = 4096, RUN_LIMIT = 1000000;
// The runs of one candidate: from the solver's state, and from others.
constexpr unsigned VARIANTS = 4;

// One run of the routine on one input, laid out as tests/replay lays it
// out: the caller's bytes, the rest of their pages 0x55, and a guard page
// on either side; further off, nothing is known, but for the routine's
// stack frame of FRAME bytes below the entry's r1, which its stores fill.
// The semantics are the proof's own, on numbers.
class Replay {
public:
	enum End { Returned, Faulted, Left, Hung, Stopped, Unknown };
	End end = Hung;
	Regs at; // where it returned
	uint64_t steps = 0;
	std::vector<std::pair<uint32_t, unsigned>> loads; // offset from s, width

	bool moved_fixed = false; // r1, r2 or r13 left its entry value at some instruction (r1 the frame's)
	bool stored_outside = false; // it stopped at a store outside the frame

	// The code section lies at BASE, as the solver chose it.
	Replay(uint32_t base, uint32_t s, const std::vector<uint8_t> &bytes, uint32_t frame) :
		base(base), s(s), first(s & ~0xfffu), frame(frame), bytes(bytes)
	{
		mapped = bytes.empty() ? 0 : (((s & 0xfff) + uint32_t(bytes.size()) - 1) | 0xfff) + 1;
	}

	// The bytes as laid out, wherever a load reaches; whether it may is
	// judged after the step, from its accesses.
	Num byte(const Num &addr) const
	{
		uint32_t a = uint32_t(addr.v), o = a - s;
		auto held = stack.find(a);
		if (held != stack.end())
			return Num(held->second, 8);
		return Num(o < bytes.size() ? bytes[o] : 0x55, 8);
	}
	void accessed(const AccessOf<Num> &x)
	{
		uint32_t a = uint32_t(x.addr.v);
		loads.push_back({a - s, x.width});
		for (unsigned j = 0; j < x.width; j++) {
			uint32_t rel = a + j - first;
			if (rel >= mapped && (rel - mapped < 0x1000 || rel >= 0xfffff000u))
				faulted = true;
			else if (rel >= mapped)
				unknown = true;
		}
	}

	// Runs up to LIMIT instructions from the registers INIT.
	void run(const Cfg &g, const Regs &init, uint64_t limit)
	{
		auto number = [](const Num &e) { return uint32_t(e.v); };
		uint32_t pc = g.entry;
		MemoryOf<Num> laid_out{{}, [this](const Num &a) { return byte(a); }};
		StateOf<Num> st(nums(init), laid_out);
		Num lr = st[LR], at_base(base);
		const StateOf<Num> entry = st;
		at = init;
		uint32_t top = number(entry.r(1));
		// The offset into the frame of an access that lies wholly inside it,
		// made while the frame is there (r1 below it, or the entry's word
		// that makes it), or -1: below r1 a signal handler may write.
		auto in_frame = [&](const AccessOf<Num> &x, const StateOf<Num> &before, uint32_t at) {
			uint32_t off = number(x.addr) - (top - frame), r1 = number(before.r(1));
			bool made = r1 == top - frame || (at == g.entry && r1 == top);
			return frame && made && uint64_t(off) + x.width <= frame ? int64_t(off) : -1;
		};
		std::vector<Num> fixed_at_entry;
		for (unsigned r : FIXED_REGISTERS)
			fixed_at_entry.push_back(entry.r(r));
		for (; steps < limit; steps++) {
			for (size_t i = 0; i < std::size(FIXED_REGISTERS); i++) {
				unsigned r = FIXED_REGISTERS[i];
				moved_fixed |= !rule::fixed(r, st.r(r), fixed_at_entry[i], frame);
			}
			if (!g.inside(pc)) {
				end = rule::returns(Num(pc), lr, at_base) ? Returned : Left;
				at = numbers(st);
				return;
			}
			auto it = g.insn.find(pc);
			const Insn *in = it == g.insn.end() ? nullptr : it->second;
			if (!in || !in->form || !in->form->run || in->form->kind == Kind::Call) {
				end = Stopped;
				return;
			}
			StepOf<Num> s = step_in_section(*in, st, Num(base));
			// A store outside the frame stops the run, as it stops the
			// proof's path; a load of the frame is no read of the string.
			std::vector<int64_t> offs;
			for (const AccessOf<Num> &x : s.accesses) {
				offs.push_back(in_frame(x, st, pc));
				if (x.store && offs.back() < 0) {
					stored_outside = true;
					end = Stopped;
					return;
				}
				if (offs.back() < 0)
					accessed(x);
			}
			bool chain = false;
			for (size_t i = 0; i < s.accesses.size(); i++) {
				const AccessOf<Num> &x = s.accesses[i];
				if (!x.store)
					continue;
				for (unsigned j = 0; j < x.width; j++)
					stack[top - frame + uint32_t(offs[i]) + j] =
						uint8_t(number(x.value.extract(
							8 * (x.width - j) - 1, 8 * (x.width - 1 - j))));
				chain |= offs[i] < 4;
			}
			// The back chain, the frame's first word, which the entry's
			// stwu wrote, stays the caller's r1 under any later store.
			if (chain && pc != g.entry) {
				uint32_t word = 0;
				for (uint32_t j = 0; j < 4; j++)
					word = word << 8 | stack[top - frame + j];
				moved_fixed |= !rule::back_chain(Num(word), Num(top));
			}
			st = s.state;
			st.mem = laid_out;
			if (faulted || unknown) {
				end = faulted ? Faulted : Unknown;
				return;
			}
			bool moved = false;
			for (const NextOf<Num> &x : s.next)
				if (x.cond) {
					pc = number(x.target);
					moved = true;
					break;
				}
			if (!moved) {
				end = Stopped;
				return;
			}
		}
		end = Hung;
	}

private:
	uint32_t base, s, first, mapped, frame;
	const std::vector<uint8_t> &bytes;
	std::map<uint32_t, uint8_t> stack; // the frame's bytes as stored
	bool faulted = false, unknown = false;
};

// What a run says of PROP: it clears the input (No), it was cut by its
// budget before it could say (Cut), it fails PROP but a run on the target
// would not show it (Hidden), or it would (Seen).  Ordered so that the
// least of the runs of one input is what they say together.
enum class Shows { No, Cut, Hidden, Seen };
// Whether a run on the target can show PROP failing: a wrong count, or a
// read that reaches a guard page.
bool shown_on_target(Property prop) { return prop == Property::Count || prop == Property::ReadsInBounds; }

// The judge of one run, by the contract's own rules on numbers.  A
// property no run on numerals can show fails no run.
Shows judge(
	const Replay &r, Property prop, uint32_t maxlen, const std::vector<uint8_t> &bytes, const Regs &init)
{
	// The bytes are laid out up to the first zero, or up to the bound
	// with none zero, where Z may be any offset past them.
	uint32_t z = 0;
	while (z < bytes.size() && bytes[z])
		z++;
	Num ml(maxlen), Z(z);
	auto number = [](const Regs &r, unsigned i) { return Num(r[i], reg_bits(i)); };
	bool back = r.end == Replay::Returned;
	bool fails = false;
	Num next(0);
	for (auto [o, w] : r.loads) {
		switch (prop) {
		case Property::ReadsInBounds:
			for (uint32_t j = 0; j < w; j++)
				fails |= !rule::readable(Num(o + j), ml, Z);
			break;
		case Property::ReadsInOrder: fails |= !rule::in_order(Num(o), next); break;
		case Property::ByteLoadsOnly: fails |= !rule::byte_load(w); break;
		default: break;
		}
		next = next + int(w);
	}
	switch (prop) {
	case Property::Count: fails = back && !rule::count(number(r.at, R0 + 3), ml, Z); break;
	case Property::ReadsUpToCount: fails = back && !rule::up_to_count(next, ml, Z); break;
	case Property::AbiPreserved:
		if (!back)
			break;
		for (unsigned i = 0; i < 32; i++)
			fails |= callee_saved(i) &&
				!rule::preserved(number(r.at, R0 + i), number(init, R0 + i));
		for (unsigned f = CR_KEPT_FIRST; f <= CR_KEPT_LAST; f++)
			fails |= !rule::preserved(number(r.at, CR0 + f), number(init, CR0 + f));
		break;
	case Property::ReturnsToCaller:
	case Property::OwnCode:
	case Property::ResolvedBranches: fails = r.end == Replay::Left; break;
	case Property::FixedRegisters: fails = r.moved_fixed; break;
	case Property::NoStores: fails = r.stored_outside; break;
	default: break;
	}
	if (fails) {
		bool shown = shown_on_target(prop) && (prop == Property::Count || r.end == Replay::Faulted);
		return shown ? Shows::Seen : Shows::Hidden;
	}
	return r.end == Replay::Hung ? Shows::Cut : Shows::No;
}

} // namespace

Counterexample counterexample(const Failing &x)
{
	z3::context &c = x.k.c;
	const Path &p = x.path;
	const expr &neg = x.neg, &s = x.k.s, &maxlen = x.k.maxlen, &Z = x.k.Z, &base = x.k.base;
	const std::vector<Stray> &stray = x.stray;
	const Property prop = x.prop;
	const Cfg &g = x.g;
	auto num = [&](uint32_t v) { return x.k.num(v); };
	// A stray byte outside the pages that hold the readable ones is what
	// guard pages catch; with no readable byte, no page is mapped.
	expr len = x.k.readable_length();
	expr first = s & num(~0xfffu);
	expr mapped = z3::ite(len == c.bv_val(0, 64), c.bv_val(0, 64),
		((z3::zext(s & num(0xfff), 32) + len - 1) | c.bv_val(0xfff, 64)) + 1);
	expr small = z3::ule(len, c.bv_val(REPLAY_LIMIT, 64));
	// The solver's choice on the failing path, narrowed by EXTRA.
	auto solve = [&](const std::vector<expr> &extra, z3::model &m) {
		z3::optimize opt(c);
		for (const expr &e : p.pc)
			opt.add(e);
		opt.add(neg);
		for (const expr &e : extra)
			opt.add(e);
		for (const Stray &b : stray)
			opt.add_soft(b.ok || (small && z3::uge(z3::zext(b.addr - first, 32), mapped)), 10);
		opt.minimize(len);
		opt.minimize(maxlen);
		opt.minimize(s & num(0xfff));
		if (x.sv.check(opt) != z3::sat)
			return false;
		m = opt.get_model();
		return true;
	};
	// The solver's first choice may hold only of the loop's invariant, not
	// of any run.  Each candidate is run, and only one that fails when run
	// is printed: the first choice, the smallest bounds, then others.
	std::vector<std::vector<expr>> tries = {{}};
	for (uint32_t b = 0; b < 4; b++)
		tries.push_back({maxlen == num(b)});
	// Where signed and wrapping arithmetic on the bound change their minds.
	for (uint32_t b : {0x80000000u, 0xffffffffu})
		tries.push_back({maxlen == num(b)});
	std::vector<expr> other;
	Counterexample hidden, tried, large, cut;
	for (size_t t = 0; t < tries.size() + 4; t++) {
		z3::model m(c);
		if (!solve(t < tries.size() ? tries[t] : other, m))
			continue;
		auto val = [&](const expr &e) { return m.eval(e, true).get_numeral_uint64(); };
		uint32_t sv = uint32_t(val(s)), ml = uint32_t(val(maxlen)), zv = uint32_t(val(Z));
		uint64_t n = val(len);
		other.push_back(!(maxlen == num(ml) && Z == num(zv) && (s & num(0xfff)) == num(sv & 0xfff)));
		Counterexample input;
		input.page_offset = sv & 0xfff;
		input.maxlen = ml;
		input.length = n;
		if (n > REPLAY_LIMIT) {
			if (large.shown == Counterexample::None)
				large = input, large.shown = Counterexample::TooLarge;
			continue;
		}
		if (!tried.tried)
			tried = input, tried.tried = true;
		std::map<uint32_t, uint8_t> known;
		for (auto &[o, v] : p.bytes) {
			uint32_t ov = uint32_t(m.eval(o, true).get_numeral_uint64());
			uint8_t vv = uint8_t(m.eval(v, true).get_numeral_uint64());
			if (ov < n && (ov == zv ? vv == 0 : vv != 0))
				known.emplace(ov, vv);
		}
		std::vector<uint8_t> bytes(n);
		for (uint64_t i = 0; i < n; i++)
			bytes[i] = i == zv ? 0 : known.count(uint32_t(i)) ? known[uint32_t(i)] : 0x61;
		input.bytes = bytes;
		// What is printed fixes s's place in its page, maxlen and the
		// bytes, nothing else: on the target, the caller's other registers,
		// s's page and the code's address are whatever they are.  So the
		// input shows the failure only if it fails from the solver's state
		// and from others that differ in each of those parts.
		std::mt19937 draw(ml ^ sv);
		Shows how = Shows::Seen;
		for (unsigned v = 0; v < VARIANTS && how != Shows::No; v++) {
			Regs st =
				numbers(x.k.init.m.map([&](Reg, const expr &e) { return m.eval(e, true); }));
			uint32_t at = uint32_t(val(base)), sa = sv;
			if (v) {
				for (unsigned i = 0; i < NREGS; i++)
					if (i != R0 + 4)
						st[i] = uint32_t(Num(draw(), reg_bits(i)).v);
				sa = (0x10000 + draw() % 0x60000) << 12 | (sv & 0xfff);
				st.r(3) = sa;
				at = (draw() % 0x70000000) & ~(x.align - 1);
				uint32_t lr;
				do
					lr = draw() & ~3u;
				while (lr - at - g.entry < g.end - g.entry);
				st[LR] = lr;
			}
			Replay r(at, sa, bytes, x.k.frame);
			r.run(g, st, std::min(RUN_LIMIT, RUN_BASE + RUN_PER_BYTE * n));
			how = std::min(how, judge(r, prop, ml, bytes, st));
		}
		if (how == Shows::Seen) {
			input.shown = Counterexample::Run;
			return input;
		}
		if (how == Shows::Hidden && hidden.shown == Counterexample::None)
			hidden = input, hidden.shown = Counterexample::NotSeen;
		// No other input would be seen either.
		if (how == Shows::Hidden && !shown_on_target(prop))
			break;
		if (how == Shows::Cut && cut.shown == Counterexample::None) {
			cut = input, cut.shown = Counterexample::NotRunToEnd;
			cut.run_limit = std::min(RUN_LIMIT, RUN_BASE + RUN_PER_BYTE * n);
		}
	}
	for (const Counterexample *best : {&hidden, &cut, &large})
		if (best->shown != Counterexample::None)
			return *best;
	Counterexample none = tried;
	none.bytes.clear();
	none.shown = Counterexample::SymbolicOnly;
	return none;
}
