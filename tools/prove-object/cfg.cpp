/* SPDX-License-Identifier: MIT */
// Loops come from dominators, not from the direction of a jump: a jump back
// to a join point or a shared exit is no loop unless its target dominates
// its source.
#include "cfg.h"
#include "hex.h"
#include "records.h"

#include <algorithm>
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

	// Nodes are the words of the routine by index, every table below one
	// entry a node or an edge: memory grows with the size of the routine,
	// never its square, and nothing recurses once per instruction.
	const size_t n = (end - entry) / 4;
	const size_t none = n;
	auto node = [&](uint32_t a) { return size_t(a - entry) / 4; };
	std::vector<std::vector<size_t>> succ(n), pred(n);
	for (const auto &[a, targets] : g.succ)
		if (g.inside(a))
			for (uint32_t b : targets)
				if (g.inside(b))
					succ[node(a)].push_back(node(b));

	// Depth-first from the entry, on a stack of its own: the reachable
	// nodes in postorder, and the edges that go back to a node still on
	// the stack.
	std::vector<size_t> post, number(n, none); // number: postorder index
	std::vector<char> state(n, 0); // 0 unseen, 1 on the stack, 2 done
	std::vector<std::pair<size_t, size_t>> retreating, stack;
	if (n) {
		stack.push_back({node(entry), 0});
		state[node(entry)] = 1;
	}
	while (!stack.empty()) {
		auto &[a, i] = stack.back();
		if (i == succ[a].size()) {
			state[a] = 2;
			number[a] = post.size();
			post.push_back(a);
			stack.pop_back();
			continue;
		}
		size_t b = succ[a][i++];
		if (state[b] == 1)
			retreating.push_back({a, b});
		else if (state[b] == 0) {
			state[b] = 1;
			stack.push_back({b, 0});
		}
	}
	for (size_t a : post)
		for (size_t b : succ[a])
			pred[b].push_back(a);

	// Immediate dominators, iterated in reverse postorder to the fixed
	// point (Cooper, Harvey and Kennedy): one entry a node.
	std::vector<size_t> idom(n, none);
	if (n)
		idom[node(entry)] = node(entry);
	auto meet = [&](size_t x, size_t y) {
		while (x != y) {
			while (number[x] < number[y])
				x = idom[x];
			while (number[y] < number[x])
				y = idom[y];
		}
		return x;
	};
	for (bool changed = true; changed;) {
		changed = false;
		for (auto it = post.rbegin(); it != post.rend(); ++it) {
			size_t a = *it;
			if (a == node(entry))
				continue;
			size_t d = none;
			for (size_t p : pred[a])
				if (idom[p] != none)
					d = d == none ? p : meet(p, d);
			if (d != idom[a]) {
				idom[a] = d;
				changed = true;
			}
		}
	}
	auto dominates = [&](size_t d, size_t a) {
		for (;; a = idom[a]) {
			if (a == d)
				return true;
			if (a == idom[a])
				return false;
		}
	};

	auto addr = [&](size_t i) { return entry + uint32_t(4 * i); };
	std::map<uint32_t, Loop> byhead;
	for (auto [from, to] : retreating) {
		if (!dominates(to, from)) {
			g.irreducible.push_back(hex(addr(from)) + " -> " + hex(addr(to)));
			continue;
		}
		Loop &l = byhead[addr(to)];
		l.head = addr(to);
		l.body.insert(addr(to));
		std::vector<size_t> work{from};
		while (!work.empty()) {
			size_t a = work.back();
			work.pop_back();
			if (l.body.insert(addr(a)).second)
				for (size_t p : pred[a])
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
		std::vector<uint64_t> loads;
		for (uint32_t a : l.body) {
			const Insn *in = g.insn.at(a);
			if (in->form && in->form->kind == Kind::Load && in->form->width == 1)
				loads.push_back(a);
		}
		out += Record("loop")
			       .num("head", l.head)
			       .num("instructions", l.body.size())
			       .nums("byte_loads", loads)
			       .text();
	}
	for (const std::string &e : g.irreducible)
		out += Record("irreducible").str("why", e).text();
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
	size_t words = l.r.code.size() / 4;
	if (words > MAX_INSTRUCTIONS)
		throw std::runtime_error(path + ": " + ROUTINE + " has " + std::to_string(words) +
			" instructions, more than the " + std::to_string(MAX_INSTRUCTIONS) +
			" the prover takes");
	l.code = decode(l.r.code, l.r.addr);
	l.g = build_cfg(l.code, l.r.addr, l.r.addr + uint32_t(l.r.code.size()));
	check_reach(path, l.r, l.g);
	return l;
}
