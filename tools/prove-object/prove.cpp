/* SPDX-License-Identifier: MIT */
// The proof, put together: the contract (contract.h) asked of every path
// the explorer runs (explore.h), loops summarised by invariants z3 checks
// by induction (invariants.h), each obligation checked and a failure
// recorded with a counterexample (check.h), all through one solver
// (solver.h); then the checks that need no path, on the words of the code
// themselves.
#include "prove.h"

#include "check.h"
#include "contract.h"
#include "cpus.h"
#include "debuginfo.h"
#include "explore.h"
#include "invariants.h"
#include "solver.h"

#include "hex.h"

#include <map>
#include <memory>
#include <stdexcept>

namespace {

// N when the routine's first instruction is stwu r1,-N(r1), N a positive
// multiple of 16 (the ABI's alignment of r1) up to FRAME_LIMIT; else 0.
uint32_t frame_made(const Cfg &g)
{
	auto it = g.insn.find(g.entry);
	if (it == g.insn.end())
		return 0;
	uint32_t w = it->second->word, n = 0x10000 - (w & 0xffff);
	if ((w & 0xffff0000u) != (37u << 26 | 1u << 21 | 1u << 16) || (w & 0x8000) == 0)
		return 0;
	return n % 16 == 0 && n <= FRAME_LIMIT ? n : 0;
}

// Returns the processors the code may run on: CPU when it uses a form that
// not every 32-bit PowerPC has.
std::string static_checks(const std::vector<Insn> &code, const Routine &r, const Cfg &g,
	const std::set<std::string> &trusted, const std::string &cpu, bool framed, Findings &f)
{
	std::string holds_for = EVERY_CPU;
	// Every offending word is named, not just the first.
	std::map<Property, std::vector<std::string>> why;
	auto add = [&](Property p, const std::string &w) { why[p].push_back(w); };
	// Any relocation in the routine's section: words beside the routine
	// are still code's company, and clang keeps its GOT offset there.
	for (uint32_t off : r.relocations)
		add(Property::NoCodeRelocations, "a relocation patches the code section at " + hex(off));
	for (const Insn &in : code) {
		std::string at = named(in);
		if (absolute_branch(in.word)) {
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
		// With a frame, each store is proven in it on its path instead.
		case Kind::Store:
			if (!framed)
				add(Property::NoStores, at);
			break;
		case Kind::Call: add(Property::NoCalls, at); break;
		case Kind::MoveToSpr: add(Property::SpecialRegisters, at); break;
		default: break;
		}
		// Calls are refused as calls; any other word that the proof
		// cannot run is refused wherever it lies, even where no path
		// goes.
		if (!in.form->run && in.form->kind != Kind::Call)
			add(Property::KnownInstructions,
				at + ": " + in.form->name + " has no semantics the prover follows");
		if (in.form->cpu) {
			std::string absent = not_on(*in.form, cpu);
			if (absent.empty())
				holds_for = cpu;
			else
				add(Property::KnownInstructions, at + ": " + absent);
		}
		if (in.form->run && !trusted.count(in.form->name))
			add(Property::KnownInstructions,
				at + ": the form " + in.form->name +
					" has not been compared with the target");
	}
	for (const std::string &e : g.irreducible)
		add(Property::TimeBound, "a cycle entered other than through its head: " + e);
	for (auto &[p, words] : why)
		for (const std::string &w : words)
			f.also(p, w);
	return holds_for;
}

// The time bound: B, the most instructions a loop's iteration runs for
// each byte it reads, is the loops' own (invariants.cpp); A, the most a
// returning path runs besides B for each byte it read, is reckoned from
// what it ran and read outside the loops' iterations, and then every path
// is proven within A + B * bytes.
void time_bound(Check &checks, Proof &proof, Findings &f)
{
	if (f.failed(Property::TimeBound))
		return;
	uint64_t b = proof.time_per_byte, a = 0;
	for (const Path &p : checks.returning) {
		uint64_t ran = p.ran_before + p.ran, read = p.read_before + read_since(p);
		if (ran > b * read)
			a = std::max(a, ran - b * read);
	}
	for (Path p : checks.returning) {
		p.pc.insert(p.pc.end(), p.timing.begin(), p.timing.end());
		// What the last loop says of its head's time is among the facts
		// just added, which the rule's shortcut rests on.
		auto after_loop = [&] {
			const Path::LoopTime *l = p.since_loop.get();
			z3::expr d = (p.st.loads - p.loads_at_since).simplify(),
				 e_loads = l ? l->loads.simplify() : d;
			if (!l || !d.is_numeral())
				return p.st.loads.ctx().bool_val(false);
			return rule::time_after_loop(p.loads_at_since, p.ran, d.get_numeral_uint64(),
				l->time(), e_loads.is_numeral(),
				e_loads.is_numeral() ? e_loads.get_numeral_uint64() : 0, l->per_byte, a, b);
		};
		checks.discharge(p,
			{[&] { return rule::within_time(p.time(), p.st.loads, a, b); }, Property::TimeBound,
				"the path returning at " + hex(p.addr) + " may run more than " +
					std::to_string(a) + " + " + std::to_string(b) +
					" x (bytes read) instructions",
				{}, after_loop});
	}
	proof.time_base = a;
}

} // namespace

Proof prove(const Routine &r, const std::vector<Insn> &code, const Cfg &g,
	const std::set<std::string> &trusted, const std::string &cpu, const SolverOptions &options,
	const Debugging *debugging)
{
	z3::context c;
	Contract k(c);
	k.open_frame(frame_made(g));
	Solver sv(c, options);
	Proof proof;
	Findings f;
	// On a word, the section's address has the low bits of none of its
	// offsets, and an offset is word-aligned exactly when its address is.
	if (r.align < 4 || (r.align & (r.align - 1)))
		throw std::runtime_error("the code section is aligned to " + std::to_string(r.align) +
			", not a power of 2 of at least a word: the linker may place the routine off a word");
	std::unique_ptr<DebugChecks> debug;
	if (debugging && (debugging->table.present || debugging->info.present)) {
		debug = std::make_unique<DebugChecks>(k, debugging->table, debugging->info);
		std::vector<uint32_t> words;
		for (const Insn &in : code)
			if (g.inside(in.addr))
				words.push_back(in.addr);
		for (auto &[p, why] : debug->statics(words, g.entry, g.end))
			f.note(p, why);
	}
	Check checks(sv, k, f, g, r.align, debug.get());
	// Each loop is summarised where a path meets it, and the proof keeps
	// its invariant's line, in the order of the summaries' names (an outer
	// loop's before those of the loops inside it), and its time.
	auto summarise = [&](Explorer &walker, const Loop &l, const Path &entry, Obligations &sink) {
		size_t line = proof.invariants.size();
		proof.invariants.emplace_back();
		LoopSummary s = summarize(walker, k, sv, l, entry, ++proof.loops, sink);
		proof.invariants[line] = s.said;
		if (s.bounded)
			proof.time_per_byte = std::max(proof.time_per_byte, s.per_byte);
		return std::move(s.exits);
	};
	Explorer x(g, k, sv, debug.get(), summarise);
	if (g.irreducible.empty()) {
		Path start{k.init, k.entry_facts(r.align, g.entry, g.end), g.entry, 0, {}, c.bv_val(0, 64), 0,
			{}, 0, 0, c.bv_val(0, 32)};
		x.walk(start, nullptr, checks);
		if (!checks.returns)
			f.note(Property::ReturnsToCaller, "no path returns (each stops at a failure first)");
		time_bound(checks, proof, f);
	}
	// A proof cut short says so first, whatever else it saw.
	std::string bound = sv.spent() ? std::to_string(sv.limits().proof) + " units of solver work"
		: x.past_step_limit()  ? std::to_string(STEP_LIMIT) + " instructions run"
				       : "";
	if (!bound.empty())
		f.found[Property::TimeBound] = {Property::TimeBound,
			"the proof stopped at its bound of " + bound +
				"; what it had not shown is not proved",
			{}};
	proof.holds_for = static_checks(code, r, g, trusted, cpu, k.frame != 0, f);
	proof.frame = k.frame;
	proof.frame_stores = f.frame_stores;
	proof.frame_loads = f.frame_loads;
	for (unsigned i = 0; i < NPROPERTIES; i++)
		if (f.found.count(Property(i)))
			proof.failures.push_back(f.found[Property(i)]);
	if (proof.failures.size() != f.found.size())
		throw std::logic_error("internal error: a failure recorded under no property");
	proof.paths = checks.returns;
	proof.table = debug && debug->table.present;
	proof.info = debug && debug->info.present;
	proof.unwind_checked = unsigned(f.debug.unwind.size());
	proof.locations_checked = unsigned(f.debug.locations.size());
	proof.queries = sv.queries();
	proof.work = sv.work();
	proof.largest_query = sv.largest();
	return proof;
}
