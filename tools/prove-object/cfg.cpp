/* SPDX-License-Identifier: MIT */
// Loops come from dominators, not from the direction of a jump: a jump back
// to a join point or a shared exit is no loop unless its target dominates
// its source.
#include "cfg.h"
#include "hex.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

// Where an instruction may go, read off its own semantics: every numeral
// target, and the next word after a call, where it comes back.  What a load
// reads decides no successor, so any byte does: one unknown.
std::vector<uint32_t> static_successors(const Insn &in, const State &any)
{
	if (!in.form || !in.form->run)
		return {in.addr + 4};
	std::vector<uint32_t> out;
	for (const Next &n : step(in, any).next) {
		if (n.cond.simplify().is_false())
			continue;
		z3::expr t = n.target.simplify();
		if (t.is_numeral())
			out.push_back(uint32_t(t.get_numeral_uint64()));
	}
	if (in.form->links)
		out.push_back(in.addr + 4);
	return out;
}

} // namespace

const Loop *Cfg::loop_at(uint32_t head) const
{
	for (const Loop &l : loops)
		if (l.head == head)
			return &l;
	return nullptr;
}

Cfg build_cfg(const std::vector<Insn> &code, uint32_t entry, uint32_t end)
{
	Cfg g;
	g.entry = entry;
	g.end = end;
	z3::context c;
	z3::expr byte = c.bv_const("m", 8);
	State any = fresh_state(c, "", [byte](const z3::expr &) { return byte; });
	for (const Insn &in : code) {
		g.insn[in.addr] = &in;
		g.succ[in.addr] = static_successors(in, any);
	}

	// Reachable nodes in depth-first order, and the edges that go back to a
	// node still on the stack.
	std::vector<uint32_t> order;
	std::set<uint32_t> seen, onstack;
	std::vector<std::pair<uint32_t, uint32_t>> retreating;
	std::function<void(uint32_t)> dfs = [&](uint32_t a) {
		seen.insert(a);
		onstack.insert(a);
		order.push_back(a);
		for (uint32_t b : g.succ[a]) {
			if (!g.inside(b))
				continue;
			if (onstack.count(b))
				retreating.push_back({a, b});
			else if (!seen.count(b))
				dfs(b);
		}
		onstack.erase(a);
	};
	dfs(entry);

	std::map<uint32_t, std::vector<uint32_t>> pred;
	for (uint32_t a : order)
		for (uint32_t b : g.succ[a])
			if (g.inside(b))
				pred[b].push_back(a);

	// Dominator sets, iterated to the fixed point (the routine is small).
	std::map<uint32_t, std::set<uint32_t>> dom;
	std::set<uint32_t> all(order.begin(), order.end());
	for (uint32_t a : order)
		dom[a] = a == entry ? std::set<uint32_t>{entry} : all;
	for (bool changed = true; changed;) {
		changed = false;
		for (uint32_t a : order) {
			if (a == entry)
				continue;
			std::set<uint32_t> d = all;
			for (uint32_t p : pred[a]) {
				std::set<uint32_t> x;
				std::set_intersection(d.begin(), d.end(), dom[p].begin(), dom[p].end(),
					std::inserter(x, x.begin()));
				d = x;
			}
			d.insert(a);
			if (d != dom[a]) {
				dom[a] = d;
				changed = true;
			}
		}
	}

	std::map<uint32_t, Loop> byhead;
	for (auto [from, to] : retreating) {
		if (!dom[from].count(to)) {
			g.irreducible.push_back(hex(from) + " -> " + hex(to));
			continue;
		}
		Loop &l = byhead[to];
		l.head = to;
		l.body.insert(to);
		std::vector<uint32_t> work{from};
		while (!work.empty()) {
			uint32_t a = work.back();
			work.pop_back();
			if (l.body.insert(a).second)
				for (uint32_t p : pred[a])
					work.push_back(p);
		}
	}
	for (auto &[h, l] : byhead)
		g.loops.push_back(l);
	std::sort(g.loops.begin(), g.loops.end(),
		[](const Loop &a, const Loop &b) { return a.body.size() < b.body.size(); });
	return g;
}

std::string describe_loops(const Cfg &g)
{
	std::string out;
	for (const Loop &l : g.loops) {
		std::string loads;
		unsigned n = 0;
		for (uint32_t a : l.body) {
			const Insn *in = g.insn.at(a);
			if (in->form && in->form->kind == Kind::Load && in->form->width == 1) {
				loads += (n ? ", " : "") + hex(a);
				n++;
			}
		}
		out += "loop " + hex(l.head) + ": " + std::to_string(l.body.size()) + " instructions, " +
			std::to_string(n) + " byte loads";
		out += n ? " (" + loads + ")\n" : "\n";
	}
	for (const std::string &e : g.irreducible)
		out += "irreducible: " + e + "\n";
	return out;
}

// The symbol's size must cover every word of its section that the routine
// can reach: what lies past it is not the routine's, and a linker may
// reorder or drop it.  Control that leaves the section is the proof's to
// refuse, as code that is not the routine's own.
static void check_reach(const std::string &path, const Routine &r, const Cfg &g)
{
	std::set<uint32_t> seen{g.entry};
	std::vector<uint32_t> work{g.entry};
	while (!work.empty()) {
		uint32_t a = work.back();
		work.pop_back();
		for (uint32_t b : g.succ.at(a)) {
			if (g.inside(b)) {
				if (seen.insert(b).second)
					work.push_back(b);
				continue;
			}
			bool in_routine = b >= g.entry && b < g.end;
			bool in_section = b >= r.section_start && b - r.section_start < r.section_size;
			if (!in_routine && in_section) {
				throw std::runtime_error(path + ": " + ROUTINE + "'s size, " +
					std::to_string(r.code.size()) + " bytes, does not cover " + hex(b) +
					", which " + hex(a) + " reaches");
			}
		}
	}
}

Loaded load_routine(const std::string &path)
{
	Loaded l;
	l.r = read_routine(path, ROUTINE, ObjectType::Relocatable);
	l.code = decode(l.r.code, l.r.addr);
	l.g = build_cfg(l.code, l.r.addr, l.r.addr + uint32_t(l.r.code.size()));
	check_reach(path, l.r, l.g);
	return l;
}
