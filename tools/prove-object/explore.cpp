/* SPDX-License-Identifier: MIT */
// Path exploration: every path of the routine, one instruction at a time,
// split where a branch may go either way, with the contract's obligations
// handed to the walk's sink and each loop to the summariser; see explore.h.
#include "explore.h"

#include "hex.h"

using z3::expr;

// LR and CTR hold addresses, the code's are offsets into its section, which
// lies at BASE: a branch through either goes to offset (value - BASE), and
// the register keeps its address unless the form changed it.
static bool same(const expr &a, const expr &b) { return z3::eq(a, b); }
static bool same(const Num &a, const Num &b) { return a == b; }
template <class T> StepOf<T> step_in_section(const Insn &in, const StateOf<T> &st, const T &base)
{
	unsigned via = in.form->via;
	if (via == NREGS)
		return step(in, st);
	StateOf<T> at = st;
	T held = st[via], offset = simp(held - base);
	at[via] = offset;
	StepOf<T> out = step(in, at);
	T &after = out.state[via];
	after = same(after, offset) ? held : simp(after + base);
	return out;
}
template Step step_in_section(const Insn &, const State &, const expr &);
template StepOf<Num> step_in_section(const Insn &, const StateOf<Num> &, const Num &);

// The frame's words as stores over ST's memory, where a load of the frame
// finds them.
static State with_frame(const Contract &k, const PathState &st)
{
	State m = st.m;
	for (uint32_t off = 0; off < k.frame; off++) {
		unsigned hi = 31 - 8 * (off % 4);
		m.mem.stores.push_back({k.frame_addr(off), st.frame[off / 4].extract(hi, hi - 7).simplify()});
	}
	return m;
}

// The word of FRAME holding byte OFF, with that byte replaced by V.
static void put_byte(std::vector<expr> &frame, uint32_t off, const expr &v)
{
	expr &w = frame[off / 4];
	unsigned pos = off % 4;
	expr out = pos == 0 ? v : w.extract(31, 32 - 8 * pos);
	if (pos != 0)
		out = z3::concat(out, v);
	if (pos != 3)
		out = z3::concat(out, w.extract(23 - 8 * pos, 0));
	w = out.simplify();
}

bool absolute_branch(uint32_t word)
{
	unsigned op = word >> 26;
	return (op == 16 || op == 18) && (word & 2);
}

std::string named(const Insn &in) { return hex(in.addr) + ": " + in.text + " (" + hex8(in.word) + ")"; }

void Explorer::refuse(const Path &p, Property prop, const std::string &why, Obligations &sink)
{
	sink.discharge(p, {[this] { return k.c.bool_val(false); }, prop, why, {}});
}

bool Explorer::step(const Insn &in, Path &p, Obligations &sink, std::vector<Next> &next)
{
	Step s = step_in_section(in, p.st.m, k.base);
	expr before_r1 = p.st.r(1);
	bool making = in.addr == g.entry;
	std::vector<int64_t> where;
	bool framed = false;
	for (const Access &a : s.accesses) {
		where.push_back(k.in_frame(p.st, a, making));
		framed |= where.back() >= 0;
		// A store outside the frame ends the path: it is a failure of
		// its own, and what it changed is not followed.
		if (a.store && where.back() < 0) {
			refuse(p, Property::NoStores,
				named(in) +
					(k.frame ? " may store outside the routine's frame"
						 : " stores, and the routine keeps no frame"),
				sink);
			return false;
		}
	}
	// A load of the frame reads what the frame holds; the others read the
	// caller's memory, which the frame does not overlap.
	if (framed)
		s = step_in_section(in, with_frame(k, p.st), k.base);
	Memory kept = p.st.m.mem;
	p.st.m = s.state;
	p.st.m.mem = kept;
	bool chain = false;
	for (size_t i = 0; i < s.accesses.size(); i++) {
		const Access &a = s.accesses[i];
		if (where[i] >= 0) {
			// Not a read of the string: none of its checks, no count.
			sink.frame_access(in.addr, a.store);
			if (a.store)
				for (unsigned j = 0; j < a.width; j++) {
					unsigned hi = 8 * (a.width - j) - 1;
					put_byte(p.st.frame, uint32_t(where[i]) + j,
						a.value.extract(hi, hi - 7).simplify());
				}
			chain |= a.store && where[i] < 4 && !making;
			continue;
		}
		LoadOutcome out = k.loaded(p.st, a, p.addr);
		for (size_t j = 0; j < out.known.size(); j++) {
			p.pc.push_back(out.known[j]);
			p.bytes.push_back(out.bytes[j]);
		}
		for (const Obligation &o : out.must)
			sink.discharge(p, o);
		for (const expr &e : out.after())
			p.pc.push_back(e);
		p.st.loads = (p.st.loads + int(a.width)).simplify();
	}
	// The frame's first word, the back chain, is the caller's r1: an
	// unwinder or a debugger follows it from r1 at any instruction.
	if (chain)
		sink.discharge(p,
			{[this, word = p.st.frame[0]] { return rule::back_chain(word, k.init.r(1)); },
				Property::FixedRegisters,
				"the store at " + hex(in.addr) + " may change the frame's back chain", {}});
	if (k.frame && !making)
		frame_life(in, before_r1, p, sink);
	next = s.next;
	return true;
}

// The frame is the routine's only while r1 is below it.  A move of r1 back
// to the caller's releases it, and its words are no one's from then on: a
// signal handler may write them at any time.  Only the entry's stwu, which
// writes the back chain as it moves r1, makes a frame; r1 moved down by
// anything else would take words whose contents nothing wrote.
void Explorer::frame_life(const Insn &in, const expr &before, Path &p, Obligations &sink)
{
	const expr &entry = k.init.r(1), &after = p.st.r(1);
	if (z3::eq(before, after))
		return;
	sink.discharge(p,
		{[&entry, before, after] { return z3::implies(before == entry, after == entry); },
			Property::FixedRegisters,
			named(in) + " moves r1 below the caller's: only the entry's stwu makes the frame",
			{}});
	expr released = (after == entry).simplify();
	if (released.is_false())
		return;
	std::vector<expr> gone = fresh_frame(k.c, "released" + std::to_string(releases++) + "_", k.frame);
	for (size_t i = 0; i < gone.size(); i++)
		p.st.frame[i] = released.is_true() ? gone[i] : z3::ite(released, gone[i], p.st.frame[i]);
}

// A path condition the solver found satisfiable stays so until a term is
// added to it.
bool Explorer::feasible(Path &p, const expr &cond)
{
	expr e = cond.simplify();
	if (e.is_false())
		return false;
	if (e.is_true() && p.satisfied == p.pc.size())
		return true;
	if (sv.check(p.pc, e.is_true() ? nullptr : &e) == z3::unsat)
		return false;
	if (e.is_true())
		p.satisfied = p.pc.size();
	return true;
}

Walk Explorer::walk(Path start, const Loop *loop, Obligations &sink)
{
	Walk out;
	std::vector<Path> work{start};
	while (!work.empty()) {
		Path p = work.back();
		work.pop_back();
		for (;;) {
			if (loop && p.addr == loop->head && p.steps > 0) {
				out.backs.push_back(p);
				break;
			}
			if (loop && !loop->body.count(p.addr)) {
				out.exits.push_back(p);
				break;
			}
			if (!g.inside(p.addr)) {
				sink.discharge(p,
					{[this] { return k.c.bool_val(false); }, Property::OwnCode,
						"control may reach " + hex(p.addr) + ", outside the routine",
						{}});
				break;
			}
			for (const Group &group : k.at_instruction(p.st, p.addr))
				for (const Obligation &o : group)
					if (!sink.discharge(p, o))
						break;
			if (debug) {
				std::vector<std::string> seen;
				for (const Group &group : debug->at_instruction(p.st, p.addr, seen))
					for (const Obligation &o : group)
						if (!sink.discharge(p, o))
							break;
				sink.debug_checked(p.addr, debug->table.at.count(p.addr) != 0, seen);
			}
			const Loop *inner = g.loop_at(p.addr);
			if (inner && inner != loop) {
				for (Path &e : summarise(*this, *inner, p, sink))
					work.push_back(e);
				break;
			}
			if (++steps > STEP_LIMIT || sv.spent())
				return out;
			const Insn &in = *g.insn.at(p.addr);
			// What the proof cannot follow ends the path, and says so: a
			// path that stopped in silence would leave what comes after
			// it unchecked.  The static checks name every such word too,
			// on paths or not.
			if (absolute_branch(in.word)) {
				refuse(p, Property::ResolvedBranches,
					named(in) + " branches to an absolute address", sink);
				break;
			}
			if (!in.form || !in.form->run) {
				refuse(p, Property::KnownInstructions,
					named(in) + " stops the path: " +
						(in.form ? "it has no semantics the prover follows"
							 : "it is of no form the prover knows") +
						", so nothing after it is proved",
					sink);
				break;
			}
			if (in.form->kind == Kind::Call) {
				refuse(p, Property::NoCalls, named(in) + " calls out", sink);
				break;
			}
			std::vector<Next> next;
			if (!step(in, p, sink, next))
				break;
			p.steps++;
			p.ran++;
			std::vector<Path> succ;
			for (const Next &n : next) {
				if (!feasible(p, n.cond))
					continue;
				Path q = p;
				expr cond = n.cond.simplify();
				if (!cond.is_true())
					q.pc.push_back(cond);
				q.satisfied = q.pc.size();
				expr t = n.target.simplify();
				if (t.is_numeral()) {
					q.addr = uint32_t(t.get_numeral_uint64());
					succ.push_back(q);
					continue;
				}
				// The only address a register may send control to is the
				// caller's: a constant in CTR is an absolute address, not a
				// place in the routine.
				expr differs = !rule::returns(t, k.init.m[LR], k.base);
				if (sv.check(q.pc, &differs) == z3::unsat) {
					sink.returned(q);
					continue;
				}
				sink.discharge(q,
					{[this, t] { return rule::returns(t, k.init.m[LR], k.base); },
						in.form->via < NREGS ? Property::ReturnsToCaller
								     : Property::ResolvedBranches,
						"the branch at " + hex(in.addr) +
							" may go elsewhere than the caller's LR",
						{}});
			}
			if (succ.empty())
				break;
			for (size_t i = 1; i < succ.size(); i++)
				work.push_back(succ[i]);
			p = succ[0];
		}
	}
	return out;
}

uint64_t read_since(const Path &p)
{
	expr d = (p.st.loads - p.loads_at_since).simplify();
	return d.is_numeral() ? d.get_numeral_uint64() : 0;
}
