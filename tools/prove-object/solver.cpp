/* SPDX-License-Identifier: MIT */
// The solver wrapper: one z3 solver, bit-blasting each query to SAT, with
// the proof's bounds of work and memory, what z3 answered kept for the
// questions asked again, its dump and its cross-check by cvc5.
#include "solver.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

// z3's count of its work so far, in the context of the solver STATS are of.
uint64_t rlimit_count(const z3::stats &st)
{
	for (unsigned i = 0; i < st.size(); i++)
		if (st.key(i) == "rlimit count")
			return st.is_uint(i) ? st.uint_value(i) : uint64_t(st.double_value(i));
	return 0;
}

} // namespace

Answer answer_of(z3::check_result r)
{
	return r == z3::sat ? Answer::Sat : r == z3::unsat ? Answer::Unsat : Answer::Unknown;
}

bool disagree(Answer a, Answer b) { return a != Answer::Unknown && b != Answer::Unknown && a != b; }

void write_query(const std::string &file, const z3::expr_vector &assertions)
{
	z3::solver plain(assertions.ctx());
	for (unsigned i = 0; i < assertions.size(); i++)
		plain.add(assertions[i]);
	std::ofstream out(file);
	out << "(set-logic ALL)\n" << plain.to_smt2();
	out.flush();
	if (!out)
		throw std::runtime_error(file + ": cannot write the query");
}

Answer cvc5_answer(const std::string &file, const std::string &options)
{
	// The file name is ours (a directory the user gave and a counter),
	// quoted for the shell all the same.
	std::string quoted = "'";
	for (char ch : file)
		quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
	quoted += "'";
	std::string cmd = "cvc5 --rlimit-per=" + std::to_string(CVC5_RLIMIT) + " " + options +
		(options.empty() ? "" : " ") + quoted + " 2>/dev/null";
	FILE *p = popen(cmd.c_str(), "r");
	if (!p)
		return Answer::Unknown;
	char line[64] = "";
	bool got = std::fgets(line, sizeof line, p) != nullptr;
	pclose(p);
	std::string first = got ? std::string(line) : "";
	while (!first.empty() && (first.back() == '\n' || first.back() == '\r'))
		first.pop_back();
	return first == "sat" ? Answer::Sat : first == "unsat" ? Answer::Unsat : Answer::Unknown;
}

Solver::Solver(z3::context &c, const SolverOptions &o) :
	c(c), bit_blast(z3::tactic(c, "simplify") & z3::tactic(c, "solve-eqs") & z3::tactic(c, "bit-blast") &
		      z3::tactic(c, "sat")),
	lim(o.limits), opt(o)
{}

uint64_t Solver::allowance() const { return std::min(lim.query, lim.proof - std::min(used, lim.proof)); }

void Solver::spend(uint64_t before, const z3::stats &after)
{
	// z3 counts its work for the whole context: a query's is what the
	// count grew by while it ran, whatever else (a dump) counted between.
	uint64_t now = rlimit_count(after), spent = now > before ? now - before : 0;
	most = std::max(most, spent);
	used += spent;
}

z3::check_result Solver::check(const std::vector<z3::expr> &pc, const z3::expr *extra, z3::model *m)
{
	uint64_t work = allowance();
	if (!work) {
		unknown = "the proof has spent its work";
		return z3::unknown;
	}
	z3::expr_vector terms(c);
	std::vector<unsigned> ids;
	for (const z3::expr &e : pc)
		terms.push_back(e), ids.push_back(e.id());
	if (extra)
		terms.push_back(*extra), ids.push_back(extra->id());
	auto key = std::make_pair(std::move(ids), work);
	auto was = answered.find(key);
	if (was != answered.end()) {
		unknown = was->second.unknown;
		if (was->second.model && m)
			*m = *was->second.model;
		return was->second.r;
	}
	for (auto model = recent.rbegin(); model != recent.rend(); ++model) {
		bool holds = true;
		for (unsigned i = 0; i < terms.size() && holds; i++)
			holds = model->eval(terms[i], true).is_true();
		if (holds) {
			if (m)
				*m = *model;
			return z3::sat;
		}
	}
	z3::solver sv = bit_blast.mk_solver();
	z3::params p(c);
	p.set("rlimit", unsigned(std::min<uint64_t>(work, UINT32_MAX)));
	p.set("max_memory", lim.memory_mb);
	sv.set(p);
	for (unsigned i = 0; i < terms.size(); i++)
		sv.add(terms[i]);
	count++;
	uint64_t before = rlimit_count(sv.statistics());
	z3::check_result r = sv.check();
	spend(before, sv.statistics());
	Answered &a = answered.emplace(std::move(key), Answered{terms, r, std::nullopt, ""}).first->second;
	if (r == z3::unknown)
		a.unknown = unknown = sv.reason_unknown();
	if (r == z3::sat) {
		a.model = sv.get_model();
		if (m)
			*m = *a.model;
		recent.push_back(*a.model);
		if (recent.size() > RECENT)
			recent.pop_front();
	}
	if (!opt.dump_dir.empty())
		record(sv.assertions(), r);
	return r;
}

z3::check_result Solver::check(z3::optimize &o)
{
	uint64_t work = allowance();
	if (!work) {
		unknown = "the proof has spent its work";
		return z3::unknown;
	}
	z3::params p(c);
	p.set("rlimit", unsigned(std::min<uint64_t>(work, UINT32_MAX)));
	o.set(p);
	count++;
	uint64_t before = rlimit_count(o.statistics());
	z3::check_result r = o.check();
	spend(before, o.statistics());
	if (r == z3::unknown)
		unknown = "the optimisation gave up";
	if (!opt.dump_dir.empty())
		record(o.assertions(), r);
	return r;
}

void Solver::record(const z3::expr_vector &assertions, z3::check_result r)
{
	char name[32];
	std::snprintf(name, sizeof name, "/query-%06u.smt2", count);
	std::string file = opt.dump_dir + name;
	write_query(file, assertions);
	if (opt.cross_check)
		cross_check(file, r);
}

void cross_check(const std::string &file, z3::check_result z3_said)
{
	Answer other = cvc5_answer(file);
	if (disagree(answer_of(z3_said), other))
		throw Disagreement(file + ": z3 says " + (z3_said == z3::sat ? "sat" : "unsat") +
			", cvc5 says " + (other == Answer::Sat ? "sat" : "unsat"));
}
