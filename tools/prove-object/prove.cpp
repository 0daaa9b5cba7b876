/* SPDX-License-Identifier: MIT */
// Symbolic execution of the routine over every input.  The inputs are s,
// maxlen, the offset Z of the first zero byte (bytes before it non-zero,
// the byte at Z zero, nothing known past it) and the caller's registers.
// The caller vouches for offsets i with i < maxlen and i <= Z; that is the
// contract's readable range whether or not a zero lies before the bound.
//
// A loop is summarised once per way into it.  From one iteration run on a
// state of fresh constants, each register's step is read off (a constant
// step, or none); the candidate invariant is then "register = value on
// entry + step * k" for those with a step, and every order relation between
// the moving registers, the count of loads, their entry values, maxlen, Z
// and 0.  Candidates that fail on entry or are not kept by an iteration are
// dropped until what is left is inductive (z3 checks both); a register
// whose template stands is replaced by it, the others stay unknown.  The
// body is then run once more, checked, from the invariant, and some register
// must move the same way, without wrapping, round every iteration.
#include "prove.h"

#include <cstdio>
#include <functional>
#include <map>

using z3::expr;

const std::vector<std::string> PROPERTIES = {
	// 1. returns the contract's count to its caller, and stops
	"returns-to-caller", "count", "terminates",
	// 2. reads only the caller's bytes, one at a time, in order, each once
	"reads-in-bounds", "byte-loads-only", "reads-in-order", "reads-up-to-count", "no-stores",
	// 3. the calling convention
	"abi-preserved", "special-registers", "no-calls",
	// 4. only its own, known code
	"own-code", "known-instructions", "resolved-branches", "no-code-relocations",
};

namespace {

// A counterexample is replayed only while it fits in a few MiB.
constexpr uint64_t REPLAY_LIMIT = 4u << 20;
constexpr unsigned STEP_LIMIT = 200000;

std::string
hex(uint32_t x)
{
	char b[16];
	std::snprintf(b, sizeof b, "0x%x", x);
	return b;
}

struct Path {
	State st;
	std::vector<expr> pc;
	uint32_t addr;
	unsigned steps = 0;
	std::vector<std::pair<expr, expr>> bytes; // offset, value of each byte loaded
};

enum class Mode { Trial, Check };

class Prover : Memory {
	struct Stray {
		expr ok, addr; // the byte at ADDR is one the caller vouched for when OK holds
	};

public:
	Prover(const Cfg &g, const std::set<std::string> &trusted)
		: g(g), trusted(trusted), init(fresh_state(c, "in_")), s(init.r(3)), maxlen(init.r(4)),
		  Z(c.bv_const("Z", 32))
	{
	}

	Proof run(const std::vector<Insn> &code, const Routine &r);

private:
	z3::context c;
	const Cfg &g;
	const std::set<std::string> &trusted;
	State init;
	expr s, maxlen, Z;
	Proof proof;
	std::map<std::string, Failure> found;
	unsigned steps = 0, fresh = 0, returns = 0;
	Path *cur = nullptr; // the path being stepped, for load()
	Mode mode = Mode::Check;

	expr num(uint32_t x) { return c.bv_val(x, 32); }
	expr readable(const expr &i) { return z3::ult(i, maxlen) && z3::ule(i, Z); }
	expr expected() { return z3::ite(z3::ult(Z, maxlen), Z, maxlen); }
	expr readable_length() { return z3::ite(z3::ult(Z, maxlen), z3::zext(Z, 32) + 1, z3::zext(maxlen, 32)); }

	bool failed(const std::string &p) const { return found.count(p); }
	void note(const std::string &p, const std::string &why, const std::string &cx = "")
	{
		if (!found.count(p))
			found[p] = {p, why, cx};
	}

	z3::check_result check(const std::vector<expr> &pc, const expr *extra, z3::model *m = nullptr)
	{
		z3::solver sv = (z3::tactic(c, "simplify") & z3::tactic(c, "solve-eqs") & z3::tactic(c, "bit-blast") & z3::tactic(c, "sat")).mk_solver();
		z3::params p(c);
		p.set("timeout", 60000u);
		sv.set(p);
		for (const expr &e : pc)
			sv.add(e);
		if (extra)
			sv.add(*extra);
		proof.queries++;
		z3::check_result r = sv.check();
		if (r == z3::sat && m)
			*m = sv.get_model();
		return r;
	}
	bool feasible(const std::vector<expr> &pc, const expr &cond)
	{
		expr e = cond.simplify();
		if (e.is_true())
			return check(pc, nullptr) != z3::unsat;
		if (e.is_false())
			return false;
		return check(pc, &e) != z3::unsat;
	}
	// Whether O holds on every input of the path; when it does not, the
	// property fails with a counterexample (STRAY: addresses a guard page
	// should see).
	bool obligation(const Path &p, const expr &o, const std::string &prop, const std::string &why,
		const std::vector<Stray> &stray = {})
	{
		expr e = o.simplify();
		if (e.is_true())
			return true;
		expr neg = !e;
		z3::check_result r = check(p.pc, &neg);
		if (r == z3::unsat)
			return true;
		if (mode == Mode::Check && !failed(prop))
			note(prop, r == z3::unknown ? why + " (the solver gave up)" : why,
				r == z3::unknown ? "" : counterexample(p, neg, stray, prop));
		return false;
	}
	std::string counterexample(const Path &p, const expr &neg, const std::vector<Stray> &stray,
		const std::string &prop);

	// Memory: each byte at offset i = addr - s is fresh, zero at Z,
	// non-zero before it.
	expr load(State &st, const expr &addr, unsigned width) override;

	void step_all(Path start, const Loop *loop, std::vector<Path> *backs, std::vector<Path> *exits);
	std::vector<Path> summarize(const Loop &l, const Path &entry);
	void returned(Path &p);
	void static_checks(const std::vector<Insn> &code, const Routine &r);
};

expr
Prover::load(State &st, const expr &addr, unsigned width)
{
	Path &p = *cur;
	expr off = (addr - s).simplify();
	expr inside = c.bool_val(true);
	std::vector<Stray> stray;
	std::vector<expr> bytes;
	for (unsigned j = 0; j < width; j++) {
		expr o = (off + int(j)).simplify();
		expr v = c.bv_const(("byte" + std::to_string(fresh++)).c_str(), 8);
		p.pc.push_back(z3::implies(o == Z, v == 0) && z3::implies(z3::ult(o, Z), v != 0));
		p.bytes.push_back({o, v});
		bytes.push_back(v);
		inside = inside && readable(o);
		stray.push_back({readable(o), addr + int(j)});
	}
	expr value = bytes[0];
	for (unsigned j = 1; j < width; j++)
		value = z3::concat(value, bytes[j]);
	if (mode == Mode::Check) {
		obligation(p, inside, "reads-in-bounds",
			"the load at " + hex(p.addr) + " may read outside the caller's bytes", stray);
		obligation(p, off == st.v[NLOADS], "reads-in-order",
			"the load at " + hex(p.addr) + " may read another offset than the next one");
		if (width != 1)
			obligation(p, c.bool_val(false), "byte-loads-only",
				"the load at " + hex(p.addr) + " reads " + std::to_string(width) + " bytes");
	}
	p.pc.push_back(inside);
	p.pc.push_back(off == st.v[NLOADS]);
	st.v[NLOADS] = (st.v[NLOADS] + int(width)).simplify();
	return value;
}

std::string
Prover::counterexample(const Path &p, const expr &neg, const std::vector<Stray> &stray, const std::string &prop)
{
	z3::optimize opt(c);
	for (const expr &e : p.pc)
		opt.add(e);
	opt.add(neg);
	// A stray byte in a page of its own, not one that holds readable bytes,
	// is what guard pages catch; only a replayable case can show it.
	expr len = readable_length();
	expr first = s & num(~0xfffu);
	expr last = (z3::zext(s, 32) + len - 1).extract(31, 0) & num(~0xfffu);
	expr small = z3::ugt(len, c.bv_val(0, 64)) && z3::ule(len, c.bv_val(REPLAY_LIMIT, 64));
	for (const Stray &b : stray)
		opt.add_soft(b.ok || (small && z3::uge(b.addr - first, last - first + 0x1000)), 10);
	opt.minimize(len);
	opt.minimize(maxlen);
	opt.minimize(s & num(0xfff));
	z3::params prm(c);
	prm.set("timeout", 60000u);
	opt.set(prm);
	if (opt.check() != z3::sat)
		return "";
	z3::model m = opt.get_model();
	auto val = [&](const expr &e) { return m.eval(e, true).get_numeral_uint64(); };
	uint32_t sv = uint32_t(val(s)), ml = uint32_t(val(maxlen)), zv = uint32_t(val(Z));
	uint64_t n = val(len);
	char head[96];
	std::snprintf(head, sizeof head, "page-offset 0x%03x maxlen %u", sv & 0xfff, ml);
	// What a run on the target can show: a wrong count, or a read that
	// leaves the pages of the readable bytes.
	bool seen = prop == "count";
	for (const Stray &b : stray) {
		uint64_t a = val(b.addr), lo = sv & ~0xfffu, hi = (uint64_t(sv) + n - 1) | 0xfff;
		if (!m.eval(b.ok, true).is_true() && (n == 0 || a < lo || a > hi))
			seen = true;
	}
	std::string out = "counterexample: ";
	if (!seen)
		out += "not seen by a run (" + prop + "): ";
	if (n > REPLAY_LIMIT)
		return out + "too large to run: " + head + " length " + std::to_string(n);
	std::map<uint32_t, uint8_t> known;
	for (auto &[o, v] : p.bytes) {
		uint32_t ov = uint32_t(m.eval(o, true).get_numeral_uint64());
		uint8_t vv = uint8_t(m.eval(v, true).get_numeral_uint64());
		if (ov < n && (ov == zv ? vv == 0 : vv != 0))
			known.emplace(ov, vv);
	}
	out += head;
	out += " bytes";
	for (uint64_t i = 0; i < n; i++) {
		uint8_t b = i == zv ? 0 : known.count(uint32_t(i)) ? known[uint32_t(i)] : 0x61;
		char h[4];
		std::snprintf(h, sizeof h, " %02x", b);
		out += h;
	}
	return out;
}

void
Prover::returned(Path &p)
{
	if (mode != Mode::Check)
		return;
	returns++;
	State &st = p.st;
	obligation(p, st.r(3) == expected(), "count",
		"r3 at the return from " + hex(p.addr) + " may differ from the contract's count");
	obligation(p, st.v[NLOADS] == readable_length().extract(31, 0), "reads-up-to-count",
		"the return from " + hex(p.addr) + " may come before every byte up to the count was read");
	for (unsigned i = 0; i < 32; i++)
		if (callee_saved(i) && !obligation(p, st.r(i) == init.r(i), "abi-preserved",
			    "r" + std::to_string(i) + " may differ at the return from " + hex(p.addr)))
			break;
	for (unsigned f = CR_KEPT_FIRST; f <= CR_KEPT_LAST; f++)
		if (!obligation(p, st.v[CR0 + f] == init.v[CR0 + f], "abi-preserved",
			    "cr" + std::to_string(f) + " may differ at the return from " + hex(p.addr)))
			break;
}

// Runs paths from START until each returns, stops, comes back to LOOP's
// head (BACKS) or leaves LOOP (EXITS).
void
Prover::step_all(Path start, const Loop *loop, std::vector<Path> *backs, std::vector<Path> *exits)
{
	std::vector<Path> work{start};
	while (!work.empty()) {
		Path p = work.back();
		work.pop_back();
		for (;;) {
			if (loop && p.addr == loop->head && p.steps > 0) {
				backs->push_back(p);
				break;
			}
			if (loop && !loop->body.count(p.addr)) {
				exits->push_back(p);
				break;
			}
			if (!g.inside(p.addr)) {
				if (mode == Mode::Check)
					obligation(p, c.bool_val(false), "own-code", "control may reach " + hex(p.addr) +
						", outside the routine");
				break;
			}
			const Loop *inner = g.loop_at(p.addr);
			if (inner && inner != loop) {
				for (Path &e : summarize(*inner, p))
					work.push_back(e);
				break;
			}
			if (++steps > STEP_LIMIT) {
				note("terminates", "gave up after " + std::to_string(STEP_LIMIT) + " steps");
				return;
			}
			const Insn &in = *g.insn.at(p.addr);
			// Stores, calls and words of no known form end the path here;
			// static_checks names every one of them.
			if (!in.form || !in.form->run || in.form->kind == Kind::Call)
				break;
			cur = &p;
			std::vector<Next> next = in.form->run(c, in.word, in.addr, p.st, *this);
			cur = nullptr;
			p.steps++;
			std::vector<Path> succ;
			for (const Next &n : next) {
				if (!feasible(p.pc, n.cond))
					continue;
				Path q = p;
				expr cond = n.cond.simplify();
				if (!cond.is_true())
					q.pc.push_back(cond);
				expr t = n.target.simplify();
				if (t.is_numeral()) {
					q.addr = uint32_t(t.get_numeral_uint64());
					succ.push_back(q);
					continue;
				}
				expr home = init.v[LR] & num(~3u);
				z3::check_result r = z3::unknown;
				expr differs = t != home;
				r = check(q.pc, &differs);
				if (r == z3::unsat) {
					returned(q);
					continue;
				}
				if (mode == Mode::Check) {
					if (in.form->name == std::string("bclr"))
						obligation(q, t == home, "returns-to-caller",
							"the branch at " + hex(in.addr) + " may go elsewhere than the caller's LR");
					else
						obligation(q, c.bool_val(false), "resolved-branches",
							"the branch at " + hex(in.addr) + " goes to a computed address");
				}
			}
			if (succ.empty())
				break;
			for (size_t i = 1; i < succ.size(); i++)
				work.push_back(succ[i]);
			p = succ[0];
		}
	}
}

struct Term {
	std::string name;
	std::function<expr(const State &)> at;
};
struct Candidate {
	std::string name;
	std::function<expr(const State &, const expr &k)> at;
};

std::vector<Path>
Prover::summarize(const Loop &l, const Path &entry)
{
	proof.loops++;
	unsigned id = proof.loops;
	std::string pre = "L" + std::to_string(id) + "_";
	State E = entry.st;
	Path head{fresh_state(c, pre), entry.pc, l.head, 0, entry.bytes};
	expr k = c.bv_const((pre + "k").c_str(), 32);

	// One iteration from any state: the step of each register.
	Mode outer = mode;
	mode = Mode::Trial;
	std::vector<Path> backs, ignored;
	step_all(head, &l, &backs, &ignored);
	mode = outer;
	std::map<unsigned, int64_t> stride;
	for (unsigned v = 0; v < NVARS; v++) {
		bool wide = head.st.v[v].get_sort().bv_size() == 32;
		bool ok = true;
		int64_t d = 0;
		bool have = false;
		for (Path &b : backs) {
			expr delta = (b.st.v[v] - head.st.v[v]).simplify();
			if (!delta.is_numeral()) {
				z3::model m(c);
				if (check(b.pc, nullptr, &m) != z3::sat) {
					ok = false;
					break;
				}
				expr guess = m.eval(delta, true);
				expr differs = delta != guess;
				if (check(b.pc, &differs) != z3::unsat) {
					ok = false;
					break;
				}
				delta = guess;
			}
			int64_t dv = int64_t(int32_t(uint32_t(delta.get_numeral_uint64())));
			if (!wide && dv) { // a CR field either stays or is unknown
				ok = false;
				break;
			}
			if (have && dv != d) {
				ok = false;
				break;
			}
			d = dv;
			have = true;
		}
		if (ok)
			stride[v] = d;
	}

	std::vector<Term> terms;
	std::vector<Candidate> cands;
	std::map<unsigned, size_t> templ_of; // var -> its "= entry + step k" candidate
	for (auto [v, d] : stride) {
		expr e = E.v[v];
		int64_t step = d;
		templ_of[v] = cands.size();
		cands.push_back({var_name(v) + " = entry + " + std::to_string(step) + "k",
			[v, e, step, this](const State &S, const expr &kk) {
				if (step == 0)
					return S.v[v] == e;
				return S.v[v] == e + c.bv_val(uint64_t(step) & 0xffffffff, 32) * kk;
			}});
		if (d != 0 && v != NLOADS) {
			terms.push_back({var_name(v), [v](const State &S) { return S.v[v]; }});
			terms.push_back({var_name(v) + "@entry", [e](const State &) { return e; }});
		}
	}
	terms.push_back({"loads", [](const State &S) { return S.v[NLOADS]; }});
	terms.push_back({"loads@entry", [e = E.v[NLOADS]](const State &) { return e; }});
	terms.push_back({"maxlen", [this](const State &) { return maxlen; }});
	terms.push_back({"Z", [this](const State &) { return Z; }});
	terms.push_back({"0", [this](const State &) { return num(0); }});
	State probe = fresh_state(c, pre + "probe_");
	for (size_t i = 0; i < terms.size(); i++)
		for (size_t j = 0; j < terms.size(); j++) {
			if (i == j)
				continue;
			auto a = terms[i].at, b = terms[j].at;
			// A relation between two fixed values says nothing about the loop,
			// nor does one that holds of every value.
			if ((z3::eq(a(probe), a(E)) && z3::eq(b(probe), b(E))) || terms[i].name == "0")
				continue;
			cands.push_back({terms[i].name + " <= " + terms[j].name,
				[a, b](const State &S, const expr &) { return z3::ule(a(S), b(S)); }});
			cands.push_back({terms[i].name + " < " + terms[j].name,
				[a, b](const State &S, const expr &) { return z3::ult(a(S), b(S)); }});
		}

	std::vector<bool> alive(cands.size(), true);
	auto conj = [&](const State &S, const expr &kk) {
		expr all = c.bool_val(true);
		for (size_t i = 0; i < cands.size(); i++)
			if (alive[i])
				all = all && cands[i].at(S, kk);
		return all;
	};
	auto drop = [&](const z3::model &m, const State &S, const expr &kk) {
		for (size_t i = 0; i < cands.size(); i++)
			if (alive[i] && !m.eval(cands[i].at(S, kk), true).is_true())
				alive[i] = false;
	};
	// On entry, k = 0.  A query the solver gives up on proves nothing.
	auto gave_up = [&]() {
		note("terminates", "the solver gave up on the invariant of the loop at " + hex(l.head));
		std::fill(alive.begin(), alive.end(), false);
	};
	for (;;) {
		z3::model m(c);
		expr bad = !conj(E, num(0));
		z3::check_result r = check(entry.pc, &bad, &m);
		if (r == z3::unknown)
			gave_up();
		if (r != z3::sat)
			break;
		drop(m, E, num(0));
	}
	// The head state the candidates describe: a register whose template
	// still stands is that template, the others stay unknown.
	auto templ = [&]() {
		State T = head.st;
		for (auto [v, d] : stride)
			if (alive[templ_of[v]])
				T.v[v] = (d == 0 ? E.v[v] : E.v[v] + c.bv_val(uint64_t(d) & 0xffffffff, 32) * k).simplify();
		return T;
	};
	auto onto = [&](const State &T) {
		z3::expr_vector from(c), to(c);
		for (unsigned v = 0; v < NVARS; v++) {
			from.push_back(head.st.v[v]);
			to.push_back(T.v[v]);
		}
		return [from, to](expr e) mutable { return e.substitute(from, to).simplify(); };
	};
	// Kept by every iteration.
	for (bool changed = true; changed;) {
		changed = false;
		for (Path &b : backs) {
			for (;;) {
				State T = templ();
				auto sub = onto(T);
				std::vector<expr> pc;
				for (const expr &e : b.pc)
					pc.push_back(sub(e));
				pc.push_back(conj(T, k));
				State post = b.st;
				for (expr &e : post.v)
					e = sub(e);
				z3::model m(c);
				expr bad = !conj(post, k + 1);
				z3::check_result r = check(pc, &bad, &m);
				if (r == z3::unknown)
					gave_up();
				if (r != z3::sat)
					break;
				drop(m, post, k + 1);
				changed = true;
			}
		}
	}
	State T = templ();
	expr inv = conj(T, k);
	std::string said = "loop " + hex(l.head) + ":", same;
	for (size_t i = 0; i < cands.size(); i++) {
		if (!alive[i])
			continue;
		if (cands[i].name.size() > 12 && cands[i].name.compare(cands[i].name.size() - 12, 12, "= entry + 0k") == 0)
			same += " " + cands[i].name.substr(0, cands[i].name.size() - 13);
		else
			said += " [" + cands[i].name + "]";
	}
	said += " unchanged:" + same;
	proof.invariants.push_back(said);

	// The checked run, from the invariant.
	Path from = head;
	from.st = T;
	from.pc.push_back(inv);
	std::vector<Path> again, exits;
	step_all(from, &l, &again, &exits);
	if (mode == Mode::Check) {
		for (Path &b : again) {
			expr kept = conj(b.st, k + 1);
			obligation(b, kept, "terminates", "the invariant of the loop at " + hex(l.head) + " does not hold");
		}
		// Something moves the same way, without wrapping, on every iteration.
		bool ranked = again.empty();
		for (auto [v, d] : stride) {
			if (d == 0 || ranked)
				continue;
			for (bool up : {true, false}) {
				bool all = true;
				for (Path &b : again) {
					expr moves = up ? z3::ugt(b.st.v[v], T.v[v]) : z3::ult(b.st.v[v], T.v[v]);
					expr neg = !moves;
					if (check(b.pc, &neg) != z3::unsat) {
						all = false;
						break;
					}
				}
				if (all) {
					ranked = true;
					proof.invariants.back() += " ranked by " + var_name(v) + (up ? " rising" : " falling");
					break;
				}
			}
		}
		if (!ranked)
			note("terminates", "nothing moves monotonically round the loop at " + hex(l.head));
	}
	return exits;
}

void
Prover::static_checks(const std::vector<Insn> &code, const Routine &r)
{
	// Every offending word is named, not just the first.
	std::map<std::string, std::string> why;
	auto add = [&](const std::string &p, const std::string &w) { why[p] += (why[p].empty() ? "" : "; ") + w; };
	// Any relocation in the routine's section: words beside the routine
	// are still code's company, and clang keeps its GOT offset there.
	for (uint32_t off : r.relocations)
		add("no-code-relocations", "a relocation patches the code section at " + hex(off));
	for (const Insn &in : code) {
		char word[16];
		std::snprintf(word, sizeof word, "%08x", in.word);
		std::string at = hex(in.addr) + ": " + in.text + " (" + word + ")";
		if (!in.form) {
			add("known-instructions", at + " is not a form the prover knows");
			continue;
		}
		switch (in.form->kind) {
		case Kind::Store: add("no-stores", at); break;
		case Kind::Call: add("no-calls", at); break;
		case Kind::MoveToSpr: add("special-registers", at); break;
		default: break;
		}
		if (in.form->run && !trusted.count(in.form->name))
			add("known-instructions", at + ": the form " + in.form->name + " has not been compared with the target");
	}
	for (const std::string &e : g.irreducible)
		add("terminates", "a cycle entered other than through its head: " + e);
	for (auto &[p, w] : why)
		note(p, w);
}

Proof
Prover::run(const std::vector<Insn> &code, const Routine &r)
{
	init.v[NLOADS] = num(0);
	Path start{init, {}, g.entry, 0, {}};
	expr lr = init.v[LR];
	start.pc.push_back((lr & 3) == 0);
	start.pc.push_back(z3::ult(lr, num(g.entry)) || z3::uge(lr, num(g.end)));
	if (g.irreducible.empty()) {
		std::vector<Path> none, none2;
		step_all(start, nullptr, &none, &none2);
		if (!returns)
			note("returns-to-caller", "no path returns (each stops at a failure first)");
	}
	static_checks(code, r);
	for (const std::string &p : PROPERTIES)
		if (found.count(p))
			proof.failures.push_back(found[p]);
	proof.paths = returns;
	return proof;
}

} // namespace

Proof
prove(const Routine &r, const std::vector<Insn> &code, const Cfg &g, const std::set<std::string> &trusted)
{
	Prover p(g, trusted);
	return p.run(code, r);
}
