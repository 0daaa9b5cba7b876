/* SPDX-License-Identifier: MIT */
// The solver wrapper: one z3 solver, bit-blasting each query to SAT, with
// the proof's time bounds, its dump and its cross-check by cvc5.
#include "solver.h"

#include <cstdio>
#include <fstream>

Answer answer_of(z3::check_result r)
{
	return r == z3::sat ? Answer::Sat : r == z3::unsat ? Answer::Unsat : Answer::Unknown;
}

bool disagree(Answer a, Answer b) { return a != Answer::Unknown && b != Answer::Unknown && a != b; }

Answer cvc5_answer(const std::string &file, unsigned ms)
{
	// The file name is ours (a directory the user gave and a counter),
	// quoted for the shell all the same.
	std::string quoted = "'";
	for (char ch : file)
		quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
	quoted += "'";
	std::string cmd = "cvc5 --tlimit=" + std::to_string(ms) + " " + quoted + " 2>/dev/null";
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

Solver::Solver(z3::context &c, unsigned query_limit_ms, unsigned proof_limit_s, const SolverOptions &o) :
	c(c), bit_blast(z3::tactic(c, "simplify") & z3::tactic(c, "solve-eqs") & z3::tactic(c, "bit-blast") &
		      z3::tactic(c, "sat")),
	query_limit(query_limit_ms), proof_s(proof_limit_s), opt(o),
	deadline(std::chrono::steady_clock::now() + std::chrono::seconds(proof_limit_s))
{}

unsigned Solver::query_ms()
{
	auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
		deadline - std::chrono::steady_clock::now());
	if (left.count() <= 0) {
		late = true;
		return 0;
	}
	return unsigned(std::min<int64_t>(left.count(), query_limit));
}

z3::check_result Solver::check(const std::vector<z3::expr> &pc, const z3::expr *extra, z3::model *m)
{
	unsigned ms = query_ms();
	if (!ms)
		return z3::unknown;
	z3::solver sv = bit_blast.mk_solver();
	z3::params p(c);
	p.set("timeout", ms);
	sv.set(p);
	for (const z3::expr &e : pc)
		sv.add(e);
	if (extra)
		sv.add(*extra);
	count++;
	z3::check_result r = sv.check();
	if (r == z3::sat && m)
		*m = sv.get_model();
	if (!opt.dump_dir.empty())
		record(sv.assertions(), r, ms);
	return r;
}

z3::check_result Solver::check(z3::optimize &o)
{
	z3::params p(c);
	p.set("timeout", std::max(query_ms(), 1u));
	o.set(p);
	count++;
	z3::check_result r = o.check();
	if (!opt.dump_dir.empty())
		record(o.assertions(), r, std::max(query_ms(), 1u));
	return r;
}

void Solver::record(const z3::expr_vector &assertions, z3::check_result r, unsigned ms)
{
	char name[32];
	std::snprintf(name, sizeof name, "/query-%06u.smt2", count);
	std::string file = opt.dump_dir + name;
	{
		z3::solver plain(c);
		for (unsigned i = 0; i < assertions.size(); i++)
			plain.add(assertions[i]);
		std::ofstream out(file);
		out << "(set-logic ALL)\n" << plain.to_smt2();
		out.flush();
		if (!out)
			throw std::runtime_error(file + ": cannot write the query");
	}
	if (!opt.cross_check)
		return;
	// cvc5's time is not the proof's: the deadline moves by what it took,
	// so that a cross-checked proof stops where a plain one would.
	auto t0 = std::chrono::steady_clock::now();
	cross_check(file, r, ms);
	deadline += std::chrono::steady_clock::now() - t0;
}

void cross_check(const std::string &file, z3::check_result z3_said, unsigned ms)
{
	Answer other = cvc5_answer(file, ms);
	if (disagree(answer_of(z3_said), other))
		throw Disagreement(file + ": z3 says " + (z3_said == z3::sat ? "sat" : "unsat") +
			", cvc5 says " + (other == Answer::Sat ? "sat" : "unsat"));
}
