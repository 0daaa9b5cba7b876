/* SPDX-License-Identifier: MIT */
// The one door to the solver.  Every question the proof asks goes through a
// Solver, which owns what bounds it: the work one query may do, the work of
// the whole proof and the memory z3 may take, and the count of queries the
// report gives.  Work is z3's own count of its steps (its resource limit,
// rlimit), not time, so that a query is answered alike on a quiet machine,
// a loaded one and a slow one, and so is the proof.
// A question z3 has answered is not put to it again: the same assertions,
// in the same order and with the same work allowed, get the answer it gave
// the first time, and assertions that all hold in a model it gave for an
// earlier question are satisfiable, with that model.  Only sat is ever
// answered by a model, and z3's own evaluator says that every assertion
// holds in it; unsat is only ever z3's own answer to those assertions.
// It can also write each query as SMT-LIB to a directory, one file per
// query, and have cvc5 answer each again: a z3 answer cvc5 contradicts
// (sat against unsat) stops the proof, since then one of the two is wrong
// and no verdict can rest on it.  An unknown from either side contradicts
// nothing.
#ifndef PROVE_OBJECT_SOLVER_H
#define PROVE_OBJECT_SOLVER_H

#include <z3++.h>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Two solvers said sat and unsat of the same query.
struct Disagreement : std::runtime_error {
	using std::runtime_error::runtime_error;
};

// What a solver answered, as far as a comparison goes.
enum class Answer { Sat, Unsat, Unknown };
Answer answer_of(z3::check_result);
// Whether the two answers contradict each other: sat against unsat.
bool disagree(Answer, Answer);
// Writes ASSERTIONS to FILE as an SMT-LIB query that cvc5 reads, or
// throws std::runtime_error.
void write_query(const std::string &file, const z3::expr_vector &assertions);
// cvc5's answer on the SMT-LIB query in FILE, within its own resource
// limit (CVC5_RLIMIT, its units), given OPTIONS, words of our own; Unknown
// when it gives up, reaches the limit or cannot be run.
Answer cvc5_answer(const std::string &file, const std::string &options = "");
// Has cvc5 answer the query in FILE; Disagreement when it contradicts
// Z3_SAID.
void cross_check(const std::string &file, z3::check_result z3_said);
constexpr unsigned CVC5_RLIMIT = 2000000;

// The bounds of one proof, in z3's units of work (its rlimit count): a
// query not answered within QUERY proves nothing, and past PROOF in all the
// proof stops, and what it had not shown is not proved; z3 may take
// MEMORY_MB MiB to answer a query.  A query that reaches one is unknown.
// The defaults are some 8 times the largest query, 3 times the largest
// proof, and several times the most memory, that any proven build takes.
struct Limits {
	uint64_t query = 100000000, proof = 1000000000;
	unsigned memory_mb = 512;
};

struct SolverOptions {
	std::string dump_dir; // where each query goes as SMT-LIB, or empty
	bool cross_check = false; // cvc5 answers each query again
	Limits limits;
};

class Solver {
public:
	Solver(z3::context &, const SolverOptions &);

	// Whether PC and EXTRA (when not null) hold together; with a model
	// in M on sat.  Unknown, without asking, once the proof has spent its
	// work.
	z3::check_result check(
		const std::vector<z3::expr> &pc, const z3::expr *extra, z3::model *m = nullptr);
	// The same for an optimisation, whose model is OPT's on sat.  It is
	// compared by its hard constraints, which alone decide sat or unsat.
	z3::check_result check(z3::optimize &opt);

	// Whether the proof has spent its work: every query after is unknown.
	bool spent() const { return used >= lim.proof; }
	// The queries z3 answered; those answered from what it said before
	// are not among them.
	unsigned queries() const { return count; }
	const Limits &limits() const { return lim; }
	// The work spent so far, and the most one query took.
	uint64_t work() const { return used; }
	uint64_t largest() const { return most; }
	// Why the last unknown answer was unknown, in z3's words.
	const std::string &why_unknown() const { return unknown; }

private:
	z3::context &c;
	// The tactic is built once; each query gets a solver of its own
	// from it, which is faster than one solver reset between queries.
	z3::tactic bit_blast;
	Limits lim;
	SolverOptions opt;
	uint64_t used = 0, most = 0;
	unsigned count = 0;
	std::string unknown;
	// z3's answers, by the ids of the assertions and the work allowed.
	// The terms are held, so that no other term takes one of their ids.
	struct Answered {
		z3::expr_vector terms;
		z3::check_result r;
		std::optional<z3::model> model;
		std::string unknown;
	};
	std::map<std::pair<std::vector<unsigned>, uint64_t>, Answered> answered;
	// The last models z3 gave, the newest last: a branch's condition, or
	// the next on the path, often holds in the model of the one before.
	std::deque<z3::model> recent;
	static constexpr size_t RECENT = 4;

	// What the next query may spend: the least of a query's limit and
	// what the proof has left.
	uint64_t allowance() const;
	// Adds the work of a query, from z3's count BEFORE it to its statistics AFTER.
	void spend(uint64_t before, const z3::stats &after);
	// Dumps and cross-checks one query of ASSERTIONS that z3 answered R.
	void record(const z3::expr_vector &assertions, z3::check_result r);
};

#endif
