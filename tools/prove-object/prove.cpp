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

#include "abi.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>

using z3::expr;

namespace {

constexpr const char *NAMES[] = {
	"returns-to-caller", "count", "terminates",
	"reads-in-bounds", "byte-loads-only", "reads-in-order", "reads-up-to-count", "no-stores",
	"abi-preserved", "fixed-registers", "special-registers", "no-calls",
	"own-code", "known-instructions", "resolved-branches", "no-code-relocations",
};
static_assert(std::size(NAMES) == NPROPERTIES, "one name per property");

} // namespace

const char *
property_name(Property p)
{
	if (unsigned(p) >= NPROPERTIES)
		throw std::logic_error("internal error: a failure recorded under property " +
			std::to_string(unsigned(p)) + ", which has no name");
	return NAMES[unsigned(p)];
}

const std::vector<std::string> PROPERTIES(std::begin(NAMES), std::end(NAMES));

namespace {

// A counterexample is replayed only while it fits in a few MiB.
constexpr uint64_t REPLAY_LIMIT = 4u << 20;
// The bounds of one proof.  A query the solver has not answered in
// QUERY_LIMIT_MS proves nothing; past PROOF_LIMIT_S, or STEP_LIMIT
// instructions run, the proof stops and what it had not shown is not
// proved.
constexpr unsigned QUERY_LIMIT_MS = 20000;
constexpr unsigned PROOF_LIMIT_S = 150;
constexpr unsigned STEP_LIMIT = 20000;
// What the ABI has no routine change at any instruction, since a signal
// handler runs on r1 and the thread's code reads r2 and r13 at any time.
constexpr unsigned FIXED_REGISTERS[] = {1, 2, 13};
// The instructions run, on numerals, to check the counterexamples of one
// property: some seconds.
constexpr uint64_t RUN_LIMIT = 100000;
// The runs of one candidate: from the solver's state, and from others.
constexpr unsigned VARIANTS = 4;

std::string
hex(uint32_t x)
{
	char b[16];
	std::snprintf(b, sizeof b, "0x%x", x);
	return b;
}

// What the proof follows along a path: the machine's state, and the count
// of the bytes loaded so far, which is the proof's own.  Index LOADS is the
// count, the others the machine's registers.
constexpr unsigned LOADS = NVARS, NPVARS = NVARS + 1;
struct PState {
	State m;
	expr loads;
	expr &at(unsigned i) { return i == LOADS ? loads : m.v[i]; }
	const expr &at(unsigned i) const { return i == LOADS ? loads : m.v[i]; }
	expr &r(unsigned i) { return m.r(i); }
	const expr &r(unsigned i) const { return m.r(i); }
};
std::string pvar_name(unsigned v) { return v == LOADS ? "loads" : var_name(v); }

// The proof's memory: each byte a fresh constant, one for each address
// term, the same for the same term.  Two terms of one address get two
// bytes, which is more than the machine can do, never less; the byte facts
// of the contract are added on each byte loaded.  The terms are kept, so
// that their ids stay their own.
struct FreshBytes {
	std::shared_ptr<std::map<unsigned, std::pair<expr, expr>>> named =
		std::make_shared<std::map<unsigned, std::pair<expr, expr>>>();
	expr operator()(const expr &a) const
	{
		auto it = named->find(a.id());
		if (it != named->end())
			return it->second.second;
		expr b = a.ctx().bv_const(("byte" + std::to_string(named->size())).c_str(), 8);
		named->emplace(a.id(), std::make_pair(a, b));
		return b;
	}
};

struct Path {
	PState st;
	std::vector<expr> pc;
	uint32_t addr;
	unsigned steps = 0;
	std::vector<std::pair<expr, expr>> bytes; // offset, value of each byte loaded
	size_t satisfied = 0; // PC's first SATISFIED terms have a model, or the solver gave up on them
};

enum class Mode { Trial, Check };

class Prover {
	struct Stray {
		expr ok, addr; // the byte at ADDR is one the caller vouched for when OK holds
	};

public:
	Prover(const Cfg &g, const std::set<std::string> &trusted)
		: g(g), trusted(trusted), init{fresh_state(c, "in_", bytes), c.bv_val(0, 32)}, s(init.r(3)), maxlen(init.r(4)),
		  Z(c.bv_const("Z", 32)), base(c.bv_const("base", 32)),
		  deadline(std::chrono::steady_clock::now() + std::chrono::seconds(PROOF_LIMIT_S))
	{
	}

	Proof run(const std::vector<Insn> &code, const Routine &r);

private:
	z3::context c;
	const Cfg &g;
	const std::set<std::string> &trusted;
	FreshBytes bytes;
	PState init;
	expr s, maxlen, Z;
	// Where the linker puts the code section: any multiple of its
	// alignment.  Addresses in the code (Insn::addr, branch targets) are
	// offsets into the section; a register holds an address, BASE + offset.
	expr base;
	uint32_t align = 4; // the code section's
	std::chrono::steady_clock::time_point deadline;
	bool out_of_time = false;
	Proof proof;
	std::map<Property, Failure> found;
	unsigned steps = 0, returns = 0;
	Mode mode = Mode::Check;

	expr num(uint32_t x) { return c.bv_val(x, 32); }
	expr readable(const expr &i) { return z3::ult(i, maxlen) && z3::ule(i, Z); }
	expr expected() { return z3::ite(z3::ult(Z, maxlen), Z, maxlen); }
	expr readable_length() { return z3::ite(z3::ult(Z, maxlen), z3::zext(Z, 32) + 1, z3::zext(maxlen, 32)); }

	bool failed(Property p) const { return found.count(p); }
	void note(Property p, const std::string &why, const std::string &cx = "")
	{
		if (!found.count(p))
			found[p] = {property_name(p), why, cx};
	}
	// What the solver may still spend on one query; 0 once the proof is
	// past its bound.
	unsigned query_ms()
	{
		auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
		if (left.count() <= 0) {
			out_of_time = true;
			return 0;
		}
		return unsigned(std::min<int64_t>(left.count(), QUERY_LIMIT_MS));
	}

	z3::check_result check(const std::vector<expr> &pc, const expr *extra, z3::model *m = nullptr)
	{
		z3::solver sv = (z3::tactic(c, "simplify") & z3::tactic(c, "solve-eqs") & z3::tactic(c, "bit-blast") & z3::tactic(c, "sat")).mk_solver();
		unsigned ms = query_ms();
		if (!ms)
			return z3::unknown;
		z3::params p(c);
		p.set("timeout", ms);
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
	// Whether the path can go on where COND holds.  A path condition the
	// solver found satisfiable stays so until a term is added to it.
	bool feasible(Path &p, const expr &cond)
	{
		expr e = cond.simplify();
		if (e.is_false())
			return false;
		if (e.is_true() && p.satisfied == p.pc.size())
			return true;
		if (check(p.pc, e.is_true() ? nullptr : &e) == z3::unsat)
			return false;
		if (e.is_true())
			p.satisfied = p.pc.size();
		return true;
	}
	// Whether O holds on every input of the path; when it does not, the
	// property fails with a counterexample (STRAY: addresses a guard page
	// should see).
	bool obligation(const Path &p, const expr &o, Property prop, const std::string &why,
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
				r == z3::unknown ? "" : counterexample(p, neg, stray, property_name(prop)));
		return false;
	}
	std::string counterexample(const Path &p, const expr &neg, const std::vector<Stray> &stray,
		const std::string &prop);

	// The checks of one load, made by P's last step, and what it tells:
	// each byte at offset i = addr - s is zero at Z, non-zero before it.
	void loaded(Path &p, const Access &a);

	void step_all(Path start, const Loop *loop, std::vector<Path> *backs, std::vector<Path> *exits);
	std::vector<Path> summarize(const Loop &l, const Path &entry);
	void returned(Path &p);
	void fixed(Path &p);
	void static_checks(const std::vector<Insn> &code, const Routine &r);
};

void
Prover::loaded(Path &p, const Access &a)
{
	expr off = (a.addr - s).simplify();
	expr inside = c.bool_val(true);
	std::vector<Stray> stray;
	for (unsigned j = 0; j < a.width; j++) {
		expr o = (off + int(j)).simplify();
		expr v = a.value.extract(8 * (a.width - j) - 1, 8 * (a.width - 1 - j)).simplify();
		p.pc.push_back(z3::implies(o == Z, v == 0) && z3::implies(z3::ult(o, Z), v != 0));
		p.bytes.push_back({o, v});
		inside = inside && readable(o);
		stray.push_back({readable(o), a.addr + int(j)});
	}
	if (mode == Mode::Check) {
		obligation(p, inside, Property::ReadsInBounds,
			"the load at " + hex(p.addr) + " may read outside the caller's bytes", stray);
		obligation(p, off == p.st.loads, Property::ReadsInOrder,
			"the load at " + hex(p.addr) + " may read another offset than the next one");
		if (a.width != 1)
			obligation(p, c.bool_val(false), Property::ByteLoadsOnly,
				"the load at " + hex(p.addr) + " reads " + std::to_string(a.width) + " bytes");
	}
	p.pc.push_back(inside);
	p.pc.push_back(off == p.st.loads);
	p.st.loads = (p.st.loads + int(a.width)).simplify();
}

// IN's step from ST, for the proof and for a replay alike.  LR and CTR
// hold addresses, the code's are offsets into its section, which lies at
// BASE: a branch through either goes to offset (value - BASE), and the
// register keeps its address unless the form changed it.
Step
step_in_section(const Insn &in, const State &st, const expr &base)
{
	unsigned via = in.form->via;
	if (via == NVARS)
		return step(in, st);
	State at = st;
	expr held = st.v[via], offset = (held - base).simplify();
	at.v[via] = offset;
	Step out = step(in, at);
	expr &after = out.state.v[via];
	after = z3::eq(after, offset) ? held : (after + base).simplify();
	return out;
}

// One run of the routine on one input, laid out as tests/replay lays it
// out: the caller's bytes, the rest of their pages 0x55, and a guard page
// on either side; further off, nothing is known.  The semantics are the
// proof's own, on numerals.
class Replay {
public:
	enum End { Returned, Faulted, Left, Hung, Stopped, Unknown };
	End end = Hung;
	State at;                                         // where it returned
	uint64_t steps = 0;
	std::vector<std::pair<uint32_t, unsigned>> loads; // offset from s, width

	bool moved_fixed = false; // r1, r2 or r13 left its entry value at some instruction

	// The code section lies at BASE, as the solver chose it.
	Replay(z3::context &c, uint32_t base, uint32_t s, const std::vector<uint8_t> &bytes)
		: c(c), base(base), s(s), first(s & ~0xfffu), bytes(bytes)
	{
		mapped = bytes.empty() ? 0 : (((s & 0xfff) + uint32_t(bytes.size()) - 1) | 0xfff) + 1;
	}

	// The bytes as laid out, wherever a load reaches; whether it may is
	// judged after the step, from its accesses.
	expr byte(const expr &addr) const
	{
		uint32_t o = uint32_t(addr.simplify().get_numeral_uint64()) - s;
		return c.bv_val(o < bytes.size() ? bytes[o] : 0x55, 8);
	}
	void accessed(const Access &x)
	{
		uint32_t a = uint32_t(x.addr.simplify().get_numeral_uint64());
		loads.push_back({a - s, x.width});
		for (unsigned j = 0; j < x.width; j++) {
			uint32_t rel = a + j - first;
			if (rel >= mapped && (rel - mapped < 0x1000 || rel >= 0xfffff000u))
				faulted = true;
			else if (rel >= mapped)
				unknown = true;
		}
	}

	// Runs up to LIMIT instructions.
	void run(const Cfg &g, State st, uint64_t limit)
	{
		auto number = [](const expr &e) { return uint32_t(e.simplify().get_numeral_uint64()); };
		uint32_t pc = g.entry, home = (number(st.v[LR]) - base) & ~3u;
		st.mem = {{}, [this](const expr &a) { return byte(a); }};
		State entry = st;
		at = st;
		for (; steps < limit; steps++) {
			for (unsigned r : FIXED_REGISTERS)
				moved_fixed |= number(st.r(r)) != number(entry.r(r));
			if (!g.inside(pc)) {
				end = pc == home ? Returned : Left;
				at = st;
				return;
			}
			auto it = g.insn.find(pc);
			const Insn *in = it == g.insn.end() ? nullptr : it->second;
			if (!in || !in->form || !in->form->run || in->form->kind == Kind::Call) {
				end = Stopped;
				return;
			}
			Step s = step_in_section(*in, st, c.bv_val(base, 32));
			bool stores = false;
			for (const Access &x : s.accesses) {
				stores |= x.store;
				if (!x.store)
					accessed(x);
			}
			if (stores) {
				end = Stopped;
				return;
			}
			st = s.state;
			const std::vector<Next> &next = s.next;
			if (faulted || unknown) {
				end = faulted ? Faulted : Unknown;
				return;
			}
			bool moved = false;
			for (const Next &x : next) {
				expr t = x.target.simplify();
				if (x.cond.simplify().is_true() && t.is_numeral()) {
					pc = number(t);
					moved = true;
					break;
				}
			}
			if (!moved) {
				end = Stopped;
				return;
			}
		}
		end = Hung;
	}

private:
	z3::context &c;
	uint32_t base, s, first, mapped;
	const std::vector<uint8_t> &bytes;
	bool faulted = false, unknown = false;
};

// Whether a run shows PROP failing, and whether a run on the target would.
enum class Shows { No, Hidden, Seen };

Shows
judge(const Replay &r, const std::string &prop, uint32_t maxlen, const std::vector<uint8_t> &bytes,
	const State &init)
{
	uint32_t want = 0;
	while (want < bytes.size() && want < maxlen && bytes[want])
		want++;
	uint32_t length = want < maxlen ? want + 1 : maxlen;
	auto number = [](const expr &e) { return e.simplify().get_numeral_uint64(); };
	bool back = r.end == Replay::Returned;
	if (prop == "count")
		return back && number(r.at.v[R0 + 3]) != want ? Shows::Seen : Shows::No;
	if (prop == "reads-in-bounds") {
		bool stray = false;
		for (auto [o, w] : r.loads)
			for (uint32_t j = 0; j < w; j++)
				stray |= !(o + j < maxlen && o + j <= want);
		return !stray ? Shows::No : r.end == Replay::Faulted ? Shows::Seen : Shows::Hidden;
	}
	bool fails = false;
	uint32_t next = 0;
	for (auto [o, w] : r.loads) {
		if (prop == "reads-in-order")
			fails |= o != next;
		if (prop == "byte-loads-only")
			fails |= w != 1;
		next += w;
	}
	if (prop == "reads-up-to-count")
		fails = back && next != length;
	if (prop == "abi-preserved" && back) {
		for (unsigned i = 0; i < 32; i++)
			fails |= callee_saved(i) && number(r.at.v[R0 + i]) != number(init.v[R0 + i]);
		for (unsigned f = CR_KEPT_FIRST; f <= CR_KEPT_LAST; f++)
			fails |= number(r.at.v[CR0 + f]) != number(init.v[CR0 + f]);
	}
	if (prop == "returns-to-caller" || prop == "own-code" || prop == "resolved-branches")
		fails = r.end == Replay::Left;
	if (prop == "terminates")
		fails = r.end == Replay::Hung;
	if (prop == "fixed-registers")
		fails = r.moved_fixed;
	return fails ? Shows::Hidden : Shows::No;
}

std::string
Prover::counterexample(const Path &p, const expr &neg, const std::vector<Stray> &stray, const std::string &prop)
{
	// A stray byte outside the pages that hold the readable ones is what
	// guard pages catch; with no readable byte, no page is mapped.
	expr len = readable_length();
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
		z3::params prm(c);
		prm.set("timeout", std::max(query_ms(), 1u));
		opt.set(prm);
		proof.queries++;
		if (opt.check() != z3::sat)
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
	std::string hidden, tried;
	uint64_t budget = RUN_LIMIT;
	for (size_t t = 0; t < tries.size() + 4 && budget; t++) {
		z3::model m(c);
		if (!solve(t < tries.size() ? tries[t] : other, m))
			continue;
		auto val = [&](const expr &e) { return m.eval(e, true).get_numeral_uint64(); };
		uint32_t sv = uint32_t(val(s)), ml = uint32_t(val(maxlen)), zv = uint32_t(val(Z));
		uint64_t n = val(len);
		other.push_back(!(maxlen == num(ml) && Z == num(zv) && (s & num(0xfff)) == num(sv & 0xfff)));
		char head[96];
		std::snprintf(head, sizeof head, "page-offset 0x%03x maxlen %u", sv & 0xfff, ml);
		if (n > REPLAY_LIMIT)
			return "counterexample: too large to run: " + std::string(head) + " length " + std::to_string(n);
		if (tried.empty())
			tried = head;
		std::map<uint32_t, uint8_t> known;
		for (auto &[o, v] : p.bytes) {
			uint32_t ov = uint32_t(m.eval(o, true).get_numeral_uint64());
			uint8_t vv = uint8_t(m.eval(v, true).get_numeral_uint64());
			if (ov < n && (ov == zv ? vv == 0 : vv != 0))
				known.emplace(ov, vv);
		}
		std::vector<uint8_t> bytes(n);
		std::string shown = head + std::string(" bytes");
		for (uint64_t i = 0; i < n; i++) {
			bytes[i] = i == zv ? 0 : known.count(uint32_t(i)) ? known[uint32_t(i)] : 0x61;
			char h[4];
			std::snprintf(h, sizeof h, " %02x", bytes[i]);
			shown += h;
		}
		// What is printed fixes s's place in its page, maxlen and the
		// bytes, nothing else: on the target, the caller's other registers,
		// s's page and the code's address are whatever they are.  So the
		// input shows the failure only if it fails from the solver's state
		// and from others that differ in each of those parts.
		std::mt19937 draw(ml ^ sv);
		Shows how = Shows::Seen;
		for (unsigned v = 0; v < VARIANTS && how != Shows::No && budget; v++) {
			State st = init.m;
			for (expr &e : st.v)
				e = m.eval(e, true);
			uint32_t at = uint32_t(val(base)), sa = sv;
			if (v) {
				for (unsigned i = 0; i < NVARS; i++)
					if (i != R0 + 4)
						st.v[i] = c.bv_val(draw(), st.v[i].get_sort().bv_size());
				sa = (0x10000 + draw() % 0x60000) << 12 | (sv & 0xfff);
				st.r(3) = num(sa);
				at = (draw() % 0x70000000) & ~(align - 1);
				uint32_t lr;
				do
					lr = draw() & ~3u;
				while (lr - at - g.entry < g.end - g.entry);
				st.v[LR] = num(lr);
			}
			Replay r(c, at, sa, bytes);
			r.run(g, st, std::min(budget, 64 * (n + 64)));
			budget -= r.steps;
			how = std::min(how, judge(r, prop, ml, bytes, st));
		}
		if (how == Shows::Seen)
			return "counterexample: " + shown;
		if (how == Shows::Hidden && hidden.empty())
			hidden = "counterexample: not seen by a run (" + prop + "): " + shown;
	}
	if (!hidden.empty())
		return hidden;
	return "counterexample: symbolic only (" + prop + "): no input the solver gave fails when run, " +
		"whatever the caller's other registers hold" +
		(tried.empty() ? std::string() : ", the first being " + tried) +
		(budget ? "" : ", within " + std::to_string(RUN_LIMIT) + " instructions");
}

void
Prover::fixed(Path &p)
{
	for (unsigned r : FIXED_REGISTERS)
		obligation(p, p.st.r(r) == init.r(r), Property::FixedRegisters,
			"r" + std::to_string(r) + " may differ from its value on entry at " + hex(p.addr));
}

void
Prover::returned(Path &p)
{
	if (mode != Mode::Check)
		return;
	returns++;
	PState &st = p.st;
	obligation(p, st.r(3) == expected(), Property::Count,
		"r3 at the return from " + hex(p.addr) + " may differ from the contract's count");
	obligation(p, st.loads == readable_length().extract(31, 0), Property::ReadsUpToCount,
		"the return from " + hex(p.addr) + " may come before every byte up to the count was read");
	for (unsigned i = 0; i < 32; i++)
		if (callee_saved(i) && !obligation(p, st.r(i) == init.r(i), Property::AbiPreserved,
			    "r" + std::to_string(i) + " may differ at the return from " + hex(p.addr)))
			break;
	for (unsigned f = CR_KEPT_FIRST; f <= CR_KEPT_LAST; f++)
		if (!obligation(p, st.m.v[CR0 + f] == init.m.v[CR0 + f], Property::AbiPreserved,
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
					obligation(p, c.bool_val(false), Property::OwnCode, "control may reach " + hex(p.addr) +
						", outside the routine");
				break;
			}
			if (mode == Mode::Check)
				fixed(p);
			const Loop *inner = g.loop_at(p.addr);
			if (inner && inner != loop) {
				for (Path &e : summarize(*inner, p))
					work.push_back(e);
				break;
			}
			if (++steps > STEP_LIMIT || out_of_time)
				return;
			const Insn &in = *g.insn.at(p.addr);
			// Stores, calls and words of no known form end the path here;
			// static_checks names every one of them.
			if (!in.form || !in.form->run || in.form->kind == Kind::Call)
				break;
			Step stepped = step_in_section(in, p.st.m, base);
			// A store ends the path, as a call does: static_checks names
			// every one of them under no-stores.
			bool stores = false;
			for (const Access &a : stepped.accesses)
				stores |= a.store;
			if (stores)
				break;
			p.st.m = stepped.state;
			for (const Access &a : stepped.accesses)
				loaded(p, a);
			const std::vector<Next> &next = stepped.next;
			p.steps++;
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
				expr home = ((init.m.v[LR] - base) & num(~3u)).simplify();
				expr differs = t != home;
				if (check(q.pc, &differs) == z3::unsat) {
					returned(q);
					continue;
				}
				if (mode == Mode::Check)
					obligation(q, t == home, in.form->via < NVARS ? Property::ReturnsToCaller : Property::ResolvedBranches,
						"the branch at " + hex(in.addr) + " may go elsewhere than the caller's LR");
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
	std::function<expr(const PState &)> at;
};
struct Candidate {
	std::string name;
	std::function<expr(const PState &, const expr &k)> at;
};

std::vector<Path>
Prover::summarize(const Loop &l, const Path &entry)
{
	proof.loops++;
	unsigned id = proof.loops;
	std::string pre = "L" + std::to_string(id) + "_";
	PState E = entry.st;
	Path head{{fresh_state(c, pre, bytes), c.bv_const((pre + "loads").c_str(), 32)}, entry.pc, l.head, 0, entry.bytes};
	expr k = c.bv_const((pre + "k").c_str(), 32);

	// One iteration from any state: the step of each register.
	Mode outer = mode;
	mode = Mode::Trial;
	std::vector<Path> backs, ignored;
	step_all(head, &l, &backs, &ignored);
	mode = outer;
	std::map<unsigned, int64_t> stride;
	for (unsigned v = 0; v < NPVARS; v++) {
		bool wide = head.st.at(v).get_sort().bv_size() == 32;
		bool ok = true;
		int64_t d = 0;
		bool have = false;
		for (Path &b : backs) {
			expr delta = (b.st.at(v) - head.st.at(v)).simplify();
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
		expr e = E.at(v);
		int64_t step = d;
		templ_of[v] = cands.size();
		cands.push_back({pvar_name(v) + " = entry + " + std::to_string(step) + "k",
			[v, e, step, this](const PState &S, const expr &kk) {
				if (step == 0)
					return S.at(v) == e;
				return S.at(v) == e + c.bv_val(uint64_t(step) & 0xffffffff, 32) * kk;
			}});
		if (d != 0 && v != LOADS) {
			terms.push_back({pvar_name(v), [v](const PState &S) { return S.at(v); }});
			terms.push_back({pvar_name(v) + "@entry", [e](const PState &) { return e; }});
		}
	}
	terms.push_back({"loads", [](const PState &S) { return S.loads; }});
	terms.push_back({"loads@entry", [e = E.loads](const PState &) { return e; }});
	terms.push_back({"maxlen", [this](const PState &) { return maxlen; }});
	terms.push_back({"Z", [this](const PState &) { return Z; }});
	terms.push_back({"0", [this](const PState &) { return num(0); }});
	PState probe{fresh_state(c, pre + "probe_", bytes), c.bv_const((pre + "probe_loads").c_str(), 32)};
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
				[a, b](const PState &S, const expr &) { return z3::ule(a(S), b(S)); }});
			cands.push_back({terms[i].name + " < " + terms[j].name,
				[a, b](const PState &S, const expr &) { return z3::ult(a(S), b(S)); }});
		}

	std::vector<bool> alive(cands.size(), true);
	auto conj = [&](const PState &S, const expr &kk) {
		expr all = c.bool_val(true);
		for (size_t i = 0; i < cands.size(); i++)
			if (alive[i])
				all = all && cands[i].at(S, kk);
		return all;
	};
	auto drop = [&](const z3::model &m, const PState &S, const expr &kk) {
		for (size_t i = 0; i < cands.size(); i++)
			if (alive[i] && !m.eval(cands[i].at(S, kk), true).is_true())
				alive[i] = false;
	};
	// On entry, k = 0.  A query the solver gives up on proves nothing.
	auto gave_up = [&]() {
		note(Property::Terminates, "the solver gave up on the invariant of the loop at " + hex(l.head));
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
		PState T = head.st;
		for (auto [v, d] : stride)
			if (alive[templ_of[v]])
				T.at(v) = (d == 0 ? E.at(v) : E.at(v) + c.bv_val(uint64_t(d) & 0xffffffff, 32) * k).simplify();
		return T;
	};
	auto onto = [&](const PState &T) {
		z3::expr_vector from(c), to(c);
		for (unsigned v = 0; v < NPVARS; v++) {
			from.push_back(head.st.at(v));
			to.push_back(T.at(v));
		}
		return [from, to](expr e) mutable { return e.substitute(from, to).simplify(); };
	};
	// Kept by every iteration.
	for (bool changed = true; changed;) {
		changed = false;
		for (Path &b : backs) {
			for (;;) {
				PState T = templ();
				auto sub = onto(T);
				std::vector<expr> pc;
				for (const expr &e : b.pc)
					pc.push_back(sub(e));
				pc.push_back(conj(T, k));
				PState post = b.st;
				for (unsigned v = 0; v < NPVARS; v++)
					post.at(v) = sub(post.at(v));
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
	PState T = templ();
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
			obligation(b, kept, Property::Terminates, "the invariant of the loop at " + hex(l.head) + " does not hold");
		}
		// Something moves the same way, without wrapping, on every iteration.
		bool ranked = again.empty();
		for (auto [v, d] : stride) {
			if (d == 0 || ranked)
				continue;
			for (bool up : {true, false}) {
				bool all = true;
				for (Path &b : again) {
					expr moves = up ? z3::ugt(b.st.at(v), T.at(v)) : z3::ult(b.st.at(v), T.at(v));
					expr neg = !moves;
					if (check(b.pc, &neg) != z3::unsat) {
						all = false;
						break;
					}
				}
				if (all) {
					ranked = true;
					proof.invariants.back() += " ranked by " + pvar_name(v) + (up ? " rising" : " falling");
					break;
				}
			}
		}
		if (!ranked)
			note(Property::Terminates, "nothing moves monotonically round the loop at " + hex(l.head));
	}
	return exits;
}

void
Prover::static_checks(const std::vector<Insn> &code, const Routine &r)
{
	// Every offending word is named, not just the first.
	std::map<Property, std::string> why;
	auto add = [&](Property p, const std::string &w) { why[p] += (why[p].empty() ? "" : "; ") + w; };
	// Any relocation in the routine's section: words beside the routine
	// are still code's company, and clang keeps its GOT offset there.
	for (uint32_t off : r.relocations)
		add(Property::NoCodeRelocations, "a relocation patches the code section at " + hex(off));
	for (const Insn &in : code) {
		char word[16];
		std::snprintf(word, sizeof word, "%08x", in.word);
		std::string at = hex(in.addr) + ": " + in.text + " (" + word + ")";
		// b and bc with AA set go to one address wherever the routine
		// lies, and no form knows them; they are refused for that.
		unsigned op = in.word >> 26;
		if ((op == 16 || op == 18) && (in.word & 2)) {
			add(Property::ResolvedBranches, at + " branches to an absolute address");
			if (in.word & 1)
				add(Property::NoCalls, at);
			continue;
		}
		if (!in.form) {
			add(Property::KnownInstructions, at + " is not a form the prover knows");
			continue;
		}
		switch (in.form->kind) {
		case Kind::Store: add(Property::NoStores, at); break;
		case Kind::Call: add(Property::NoCalls, at); break;
		case Kind::MoveToSpr: add(Property::SpecialRegisters, at); break;
		default: break;
		}
		if (in.form->run && !trusted.count(in.form->name))
			add(Property::KnownInstructions, at + ": the form " + in.form->name + " has not been compared with the target");
	}
	for (const std::string &e : g.irreducible)
		add(Property::Terminates, "a cycle entered other than through its head: " + e);
	for (auto &[p, w] : why)
		note(p, w);
}

Proof
Prover::run(const std::vector<Insn> &code, const Routine &r)
{
	// On a word, the section's address has the low bits of none of its
	// offsets, and an offset is word-aligned exactly when its address is.
	if (r.align < 4 || (r.align & (r.align - 1)))
		throw std::runtime_error("the code section is aligned to " + std::to_string(r.align) +
			", not a power of 2 of at least a word: the linker may place the routine off a word");
	align = r.align;
	Path start{init, {}, g.entry, 0, {}};
	expr lr = init.m.v[LR];
	start.pc.push_back((base & num(r.align - 1)) == 0);
	start.pc.push_back(z3::ule(base, num(0u - g.end))); // the routine ends below 2^32
	start.pc.push_back((lr & 3) == 0);
	start.pc.push_back(z3::uge(lr - base - num(g.entry), num(g.end - g.entry)));
	if (g.irreducible.empty()) {
		std::vector<Path> none, none2;
		step_all(start, nullptr, &none, &none2);
		if (!returns)
			note(Property::ReturnsToCaller, "no path returns (each stops at a failure first)");
	}
	// A proof cut short says so first, whatever else it saw.
	std::string bound = out_of_time ? std::to_string(PROOF_LIMIT_S) + " s"
		: steps > STEP_LIMIT ? std::to_string(STEP_LIMIT) + " instructions run" : "";
	if (!bound.empty())
		found[Property::Terminates] = {property_name(Property::Terminates),
			"the proof stopped at its bound of " + bound + "; what it had not shown is not proved", ""};
	static_checks(code, r);
	for (unsigned i = 0; i < NPROPERTIES; i++)
		if (found.count(Property(i)))
			proof.failures.push_back(found[Property(i)]);
	if (proof.failures.size() != found.size())
		throw std::logic_error("internal error: a failure recorded under no property");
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
