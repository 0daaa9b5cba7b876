/* SPDX-License-Identifier: MIT */
// The one door to the solver.  Every question the proof asks goes through a
// Solver, which owns what bounds it: the time one query may take and the
// deadline of the whole proof, and the count of queries the report gives.
// It can also write each query as SMT-LIB to a directory, one file per
// query, and have cvc5 answer each again: a z3 answer cvc5 contradicts
// (sat against unsat) stops the proof, since then one of the two is wrong
// and no verdict can rest on it.  An unknown from either side contradicts
// nothing.
#ifndef PROVE_OBJECT_SOLVER_H
#define PROVE_OBJECT_SOLVER_H

#include <z3++.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

struct SolverOptions {
	std::string dump_dir; // where each query goes as SMT-LIB, or empty
	bool cross_check = false; // cvc5 answers each query again
};

// Two solvers said sat and unsat of the same query.
struct Disagreement : std::runtime_error {
	using std::runtime_error::runtime_error;
};

// What a solver answered, as far as a comparison goes.
enum class Answer { Sat, Unsat, Unknown };
Answer answer_of(z3::check_result);
// Whether the two answers contradict each other: sat against unsat.
bool disagree(Answer, Answer);
// cvc5's answer on the SMT-LIB query in FILE, within MS milliseconds;
// Unknown when it gives up, runs out of time or cannot be run.
Answer cvc5_answer(const std::string &file, unsigned ms);
// Has cvc5 answer the query in FILE within MS milliseconds; Disagreement
// when it contradicts Z3_SAID.
void cross_check(const std::string &file, z3::check_result z3_said, unsigned ms);

class Solver {
public:
	Solver(z3::context &, unsigned query_limit_ms, unsigned proof_limit_s, const SolverOptions &);

	// Whether PC and EXTRA (when not null) hold together; with a model
	// in M on sat.  Unknown, without asking, once the proof is past its
	// deadline.
	z3::check_result check(
		const std::vector<z3::expr> &pc, const z3::expr *extra, z3::model *m = nullptr);
	// The same for an optimisation, whose model is OPT's on sat.  It is
	// compared by its hard constraints, which alone decide sat or unsat.
	z3::check_result check(z3::optimize &opt);

	// What one query may still spend; 0, and out_of_time(), once the
	// proof is past its deadline.
	unsigned query_ms();
	bool out_of_time() const { return late; }
	unsigned queries() const { return count; }
	unsigned proof_limit_s() const { return proof_s; }

private:
	z3::context &c;
	// The tactic is built once; each query gets a solver of its own
	// from it, which is faster than one solver reset between queries.
	z3::tactic bit_blast;
	unsigned query_limit, proof_s;
	SolverOptions opt;
	std::chrono::steady_clock::time_point deadline;
	bool late = false;
	unsigned count = 0;

	// Dumps and cross-checks one query of ASSERTIONS that z3 answered R.
	void record(const z3::expr_vector &assertions, z3::check_result r, unsigned ms);
};

#endif
