/* SPDX-License-Identifier: MIT */
// Loop-invariant inference, one summary per way into a loop.
//
// The scheme is Houdini-style elimination over candidate templates: guess
// a finite set of candidate facts, then repeatedly drop every candidate the
// solver shows false, until the conjunction of those left is inductive.
// What is left is the strongest invariant the candidates can express.
//
// The candidates.  One iteration, run on a head state of fresh constants
// (with every obligation assumed), gives each register's step round the
// loop: a constant, or none.  A register with a step gets the template
// "register = its value on entry + step * k", k counting the iterations;
// then every order relation (<, <=) between the moving registers, the count
// of loads, their values on entry, maxlen, Z and 0.
//
// The elimination.  A candidate false on entry (k = 0) is dropped, taking
// each of the solver's models in turn, until the entry satisfies the rest;
// then, for each path back to the head, one iteration from a state where
// the rest hold (registers whose template stands replaced by it) must keep
// them at k + 1, and a model where it does not drops the ones it breaks.
// This repeats until no path breaks any.  A query the solver gives up on
// leaves no candidate standing, and says so.
//
// The body is then run once more, from the invariant, with the walk's own
// obligations; the sink checks that the invariant is kept and that some
// register moves the same way, without wrapping, round every iteration.
#include "invariants.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

using z3::expr;

namespace {

// A value the order candidates relate, read off a head state.
struct Term {
	std::string name;
	std::function<expr(const PathState &)> at;
};
// A candidate fact of a head state after K iterations.
struct Candidate {
	std::string name;
	std::function<expr(const PathState &, const expr &k)> at;
};

// The constant step of each register over every path in BACKS, from the
// head state HEAD; a register with none is left out.
std::map<Slot, int64_t> steps_of(
	const Contract &k, Solver &sv, const PathState &head, std::vector<Path> &backs)
{
	z3::context &c = k.c;
	std::map<Slot, int64_t> stride;
	for (Slot v : head.slots()) {
		bool wide = head.at(v).get_sort().bv_size() == 32;
		bool ok = true;
		int64_t step = 0;
		bool have = false;
		for (Path &b : backs) {
			expr delta = (b.st.at(v) - head.at(v)).simplify();
			if (!delta.is_numeral()) {
				// One value the solver allows, and none other.
				z3::model m(c);
				if (sv.check(b.pc, nullptr, &m) != z3::sat) {
					ok = false;
					break;
				}
				expr guess = m.eval(delta, true);
				expr differs = delta != guess;
				if (sv.check(b.pc, &differs) != z3::unsat) {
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
			if (have && dv != step) {
				ok = false;
				break;
			}
			step = dv;
			have = true;
		}
		if (ok)
			stride[v] = step;
	}
	return stride;
}

// The instructions N and the bytes D that the iteration B ran and read from
// HEAD, when both are numbers: it passed no inner loop's head, and its count
// of loads grew by a numeral.
bool iteration_counts(const Path &head, const Path &b, uint64_t &n, uint64_t &d)
{
	expr dl = (b.st.loads - head.st.loads).simplify();
	if (!z3::eq(b.since, head.since) || !dl.is_numeral())
		return false;
	n = b.ran - head.ran;
	d = dl.get_numeral_uint64();
	return true;
}

// The most instructions an iteration of L runs for each byte it reads,
// over every path back to its head from HEAD, in PER_BYTE; or why there is
// none.  An iteration that reads no byte, or whose count of either is not
// one number, has none: a loop that reads nothing may run for ever, or
// for years.
std::string time_per_byte(const Path &head, const std::vector<Path> &backs, const Loop &l, uint64_t &per_byte)
{
	for (const Path &b : backs) {
		uint64_t nv, dv;
		if (!iteration_counts(head, b, nv, dv))
			return "the instructions or the bytes read of an iteration of the loop at " +
				hex(l.head) + " are not one number";
		if (dv == 0 || dv >= 0x80000000u)
			return "an iteration of the loop at " + hex(l.head) + " may read no byte";
		per_byte = std::max(per_byte, (nv + dv - 1) / dv);
	}
	return "";
}

} // namespace

LoopSummary summarize(Explorer &x, const Contract &k, Solver &sv, const Loop &l, const Path &entry,
	unsigned id, Obligations &sink)
{
	z3::context &c = k.c;
	LoopSummary summary;
	std::string prefix = "L" + std::to_string(id) + "_";
	PathState on_entry = entry.st;
	// The frame's words are fresh at the head, like the registers.
	Path head{{fresh_state(c, prefix, k.memory), c.bv_const((prefix + "loads").c_str(), 32),
			  fresh_frame(c, prefix, k.frame)},
		entry.pc, l.head, 0, entry.bytes, c.bv_const((prefix + "time").c_str(), 64), 0, entry.timing,
		entry.ran_before + entry.ran, entry.read_before + read_since(entry), entry.loads_at_since};
	expr iterations = c.bv_const((prefix + "k").c_str(), 32);

	// A register that holds an address in the frame on the way in (r1,
	// or the copy of it the frame is reached through) keeps that value at
	// the head while no iteration changes it: one iteration from any head
	// state with these values gives them back, so they hold at every
	// head.  Were it fresh, no access through it could be known for the
	// frame's.  One that some path changes is fresh, and the trial again.
	std::set<Slot> pinned;
	for (unsigned r = 0; r < 32 && k.frame; r++)
		if ((on_entry.r(r) - k.init.r(1)).simplify().is_numeral())
			pinned.insert(Slot::reg(R0 + r));
	Assume trial(sink);
	std::vector<Path> backs, ignored;
	for (;;) {
		for (Slot v : pinned)
			head.st.at(v) = on_entry.at(v);
		backs.clear();
		ignored.clear();
		Walk trial_walk = x.walk(head, &l, trial);
		backs = std::move(trial_walk.backs);
		ignored = std::move(trial_walk.exits);
		std::set<Slot> kept;
		for (Slot v : pinned) {
			bool same = true;
			for (const Path &b : backs)
				same = same && z3::eq(b.st.at(v), on_entry.at(v));
			if (same)
				kept.insert(v);
		}
		if (kept == pinned)
			break;
		for (Slot v : pinned)
			if (!kept.count(v))
				head.st.at(v) = fresh_state(c, prefix, k.memory)[v.i];
		pinned = kept;
	}
	std::map<Slot, int64_t> stride = steps_of(k, sv, head.st, backs);
	uint64_t per_byte = 0;
	std::string unbounded = time_per_byte(head, backs, l, per_byte);

	std::vector<Term> terms;
	std::vector<Candidate> candidates;
	std::map<Slot, size_t> template_of; // register -> its "= entry + step k" candidate
	// Named, not bound: a lambda may capture a structured binding only
	// from C++20 on.
	for (const auto &vs : stride) {
		Slot v = vs.first;
		int64_t step = vs.second;
		expr start = on_entry.at(v);
		template_of[v] = candidates.size();
		candidates.push_back({v.name() + " = entry + " + std::to_string(step) + "k",
			[v, start, step, &c](const PathState &S, const expr &kk) {
				if (step == 0)
					return S.at(v) == start;
				return S.at(v) == start + c.bv_val(uint64_t(step) & 0xffffffff, 32) * kk;
			}});
		if (step != 0 && v.kind != Slot::Loads) {
			terms.push_back({v.name(), [v](const PathState &S) { return S.at(v); }});
			terms.push_back({v.name() + "@entry", [start](const PathState &) { return start; }});
		}
	}
	terms.push_back({"loads", [](const PathState &S) { return S.loads; }});
	terms.push_back({"loads@entry", [start = on_entry.loads](const PathState &) { return start; }});
	terms.push_back({"maxlen", [&k](const PathState &) { return k.maxlen; }});
	terms.push_back({"Z", [&k](const PathState &) { return k.Z; }});
	terms.push_back({"0", [&k](const PathState &) { return k.num(0); }});
	PathState probe{fresh_state(c, prefix + "probe_", k.memory),
		c.bv_const((prefix + "probe_loads").c_str(), 32), fresh_frame(c, prefix + "probe_", k.frame)};
	for (size_t i = 0; i < terms.size(); i++)
		for (size_t j = 0; j < terms.size(); j++) {
			if (i == j)
				continue;
			auto a = terms[i].at, b = terms[j].at;
			// A relation between two fixed values says nothing about the loop,
			// nor does one that holds of every value.
			if ((z3::eq(a(probe), a(on_entry)) && z3::eq(b(probe), b(on_entry))) ||
				terms[i].name == "0")
				continue;
			candidates.push_back({terms[i].name + " <= " + terms[j].name,
				[a, b](const PathState &S, const expr &) { return z3::ule(a(S), b(S)); }});
			candidates.push_back({terms[i].name + " < " + terms[j].name,
				[a, b](const PathState &S, const expr &) { return z3::ult(a(S), b(S)); }});
		}

	std::vector<bool> alive(candidates.size(), true);
	auto standing = [&](const PathState &S, const expr &kk) {
		expr all = c.bool_val(true);
		for (size_t i = 0; i < candidates.size(); i++)
			if (alive[i])
				all = all && candidates[i].at(S, kk);
		return all;
	};
	auto drop_false_in = [&](const z3::model &m, const PathState &S, const expr &kk) {
		for (size_t i = 0; i < candidates.size(); i++)
			if (alive[i] && !m.eval(candidates[i].at(S, kk), true).is_true())
				alive[i] = false;
	};
	// A query the solver gives up on proves nothing.
	auto gave_up = [&]() {
		sink.failed(Property::TimeBound,
			"the solver gave up on the invariant of the loop at " + hex(l.head));
		std::fill(alive.begin(), alive.end(), false);
	};
	// On entry, k = 0.
	for (;;) {
		z3::model m(c);
		expr bad = !standing(on_entry, k.num(0));
		z3::check_result r = sv.check(entry.pc, &bad, &m);
		if (r == z3::unknown)
			gave_up();
		if (r != z3::sat)
			break;
		drop_false_in(m, on_entry, k.num(0));
	}
	// The head state the candidates describe: a register whose template
	// still stands is that template, the others stay unknown.
	auto templated = [&]() {
		PathState T = head.st;
		for (auto [v, step] : stride)
			if (alive[template_of[v]])
				T.at(v) = (step == 0 ? on_entry.at(v)
						     : on_entry.at(v) +
							c.bv_val(uint64_t(step) & 0xffffffff, 32) *
								iterations)
						  .simplify();
		return T;
	};
	// Puts the state T in place of the head's fresh constants.
	auto substitute_head = [&](const PathState &T) {
		z3::expr_vector from(c), to(c);
		for (Slot v : head.st.slots()) {
			if (pinned.count(v))
				continue;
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
				PathState T = templated();
				auto sub = substitute_head(T);
				std::vector<expr> pc;
				for (const expr &e : b.pc)
					pc.push_back(sub(e));
				pc.push_back(standing(T, iterations));
				PathState post = b.st;
				for (Slot v : head.st.slots())
					post.at(v) = sub(post.at(v));
				z3::model m(c);
				expr bad = !standing(post, iterations + 1);
				z3::check_result r = sv.check(pc, &bad, &m);
				if (r == z3::unknown)
					gave_up();
				if (r != z3::sat)
					break;
				drop_false_in(m, post, iterations + 1);
				changed = true;
			}
		}
	}
	PathState T = templated();
	expr invariant = standing(T, iterations);
	std::string said = "loop " + hex(l.head) + ":", same;
	const std::string unchanged = "= entry + 0k";
	for (size_t i = 0; i < candidates.size(); i++) {
		if (!alive[i])
			continue;
		const std::string &name = candidates[i].name;
		if (name.size() > unchanged.size() &&
			name.compare(name.size() - unchanged.size(), unchanged.size(), unchanged) == 0)
			same += " " + name.substr(0, name.size() - unchanged.size() - 1);
		else
			said += " [" + name + "]";
	}
	said += " unchanged:" + same;

	// The checked run, from the invariant, and from the loop's time: at
	// most PER_BYTE instructions for each byte read since its entry,
	// which holds on entry and which each iteration must keep.
	Path from = head;
	from.st = T;
	from.loads_at_since = T.loads;
	from.pc.push_back(invariant);
	auto timely = [&](const Path &h) {
		return rule::within_loop_time(h.time(), h.st.loads, entry.time(), on_entry.loads, per_byte);
	};
	if (unbounded.empty()) {
		from.timing.push_back(timely(from));
		from.since_loop = std::make_shared<const Path::LoopTime>(
			Path::LoopTime{entry.since, entry.ran, on_entry.loads, per_byte});
	} else
		sink.discharge(
			entry, {[&c] { return c.bool_val(false); }, Property::TimeBound, unbounded, {}});
	Walk run = x.walk(from, &l, sink);
	const std::vector<Path> &again = run.backs;
	if (unbounded.empty()) {
		summary.bounded = true;
		summary.per_byte = per_byte;
		for (Path b : again) {
			b.pc.insert(b.pc.end(), b.timing.begin(), b.timing.end());
			// The head's bound before the iteration is among the facts
			// just added, which the rule's shortcut rests on; it counts
			// only an iteration that passed no inner loop's head.
			auto kept = [&] {
				uint64_t n, d;
				return iteration_counts(from, b, n, d)
					? rule::loop_time_kept(
						  from.time(), from.st.loads, n, d, entry.time(), per_byte)
					: c.bool_val(false);
			};
			sink.discharge(b,
				{[&] { return timely(b); }, Property::TimeBound,
					"an iteration of the loop at " + hex(l.head) + " may run more than " +
						std::to_string(per_byte) +
						" instructions for each byte it reads",
					{}, kept});
		}
	}
	said += sink.loop_checked({l.head, again, standing, iterations, T, stride});
	summary.said = said;
	summary.exits = std::move(run.exits);
	return summary;
}
