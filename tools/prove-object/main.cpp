/* SPDX-License-Identifier: MIT */
// prove-object: proves, for every input, that the machine code of
// pelkns_strnlen in a relocatable PowerPC object keeps the routine's
// contract.  See usage() for its other modes.
#include "cfg.h"
#include "compare.h"
#include "debuginfo.h"
#include "decode.h"
#include "elf.h"
#include "patch.h"
#include "prove.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>

namespace {

int usage()
{
	std::cerr
		<< "usage: prove-object [--smt-dump DIR] [--cross-check] [--cpu CPU] [--query-work N]\n"
		   "                    --trusted FORMS OBJECT\n"
		   "                                                prove the routine for CPU (as -mcpu "
		   "names it);\n"
		   "                                                --smt-dump writes each\n"
		   "                                                solver query to DIR, --cross-check has "
		   "cvc5\n"
		   "                                                answer each again (exit 2 if it "
		   "disagrees)\n"
		   "                                                --query-work N: the work one query may "
		   "do\n"
		   "       prove-object --loops OBJECT              its loops and the byte loads in each\n"
		   "       prove-object --samples N SEED [CPU]      random states for the target runner "
		   "(under qemu-ppc -cpu CPU)\n"
		   "       prove-object --compare RESULTS FORMS     check the runner's results, write FORMS\n"
		   "       prove-object --patch KIND OBJECT OUT     a copy with one instruction changed\n";
	return 2;
}

// The time bound as the verdict gives it: A + B x (bytes read).
std::string time_bound(const Proof &p)
{
	return std::to_string(p.time_base) + " + " + std::to_string(p.time_per_byte) + " x (bytes read)";
}

int run_proof(const std::string &trusted_path, const std::string &path, const std::string &cpu,
	const SolverOptions &options)
{
	// A list that cannot be read is an error, not a list that trusts
	// nothing: that would turn a broken build into a failing proof.
	// A regular file first: opening a FIFO would wait for a writer.
	struct stat st;
	if (stat(trusted_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
		throw std::runtime_error(trusted_path + ": cannot read the list of trusted forms");
	std::ifstream t(trusted_path);
	if (!t)
		throw std::runtime_error(trusted_path + ": cannot read the list of trusted forms");
	std::set<std::string> trusted;
	for (std::string f; t >> f;)
		trusted.insert(f);
	if (t.bad())
		throw std::runtime_error(trusted_path + ": cannot read the list of trusted forms");
	if (trusted.empty())
		std::cout << "note: no form is trusted (" << trusted_path << " is empty)\n";
	auto t0 = std::chrono::steady_clock::now();
	Loaded l = load_routine(path);
	Debugging dbg{read_unwind_table(path, l.g.entry, l.g.end, l.r.section_size),
		read_debug_info(path, l.g.entry, l.g.end)};
	Proof p = prove(l.r, l.code, l.g, trusted, cpu, options, &dbg);
	double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	for (const std::string &inv : p.invariants)
		std::cout << "invariant: " << inv << '\n';
	// tests/check-object lets these stores and word loads be, once proved.
	for (uint32_t a : p.frame_stores)
		std::cout << "frame store " << hex_digits(a) << '\n';
	for (uint32_t a : p.frame_loads)
		std::cout << "frame load " << hex_digits(a) << '\n';
	for (unsigned i = 0; i < NPROPERTIES; i++) {
		Property prop = Property(i);
		const char *name = property_name(prop);
		const Failure *f = nullptr;
		for (const Failure &x : p.failures)
			if (x.property == prop)
				f = &x;
		// A path stops at its first failure, so while one property fails
		// the others are not proved, only not seen to fail.
		if (!f) {
			std::cout << (p.failures.empty() ? "pass " : "open ") << name;
			if (p.failures.empty() && prop == Property::TimeBound)
				std::cout << ": at most " << time_bound(p) << " instructions";
			std::cout << '\n';
			continue;
		}
		std::cout << "fail " << name << ": " << f->why << '\n';
		if (!f->counterexample.empty())
			std::cout << f->counterexample << '\n';
	}
	// What the proof took; a proved one's time bound comes before it, so
	// that a summary up to the queries holds it.
	std::string time = p.failures.empty() ? "time " + time_bound(p) + ", " : "";
	char sum[200];
	std::snprintf(sum, sizeof sum,
		"%zu instructions, %u returning paths, %u loop summaries, %s%u solver queries, "
		"solver work %llu (largest query %llu), %.2f s",
		l.code.size(), p.paths, p.loops, time.c_str(), p.queries, (unsigned long long)p.work,
		(unsigned long long)p.largest_query, secs);
	std::string stack = p.frame ? ", stack " + std::to_string(p.frame) + " bytes" : "";
	// What the debugging checks covered, which the proven builds' table
	// reports: a property of a table the object lacks holds of nothing.
	std::cout << "debugging checked: "
		  << (p.table ? "unwinding rules at " + std::to_string(p.unwind_checked) + " instructions"
			      : "no unwinding table")
		  << ", "
		  << (p.info ? std::to_string(p.locations_checked) + " variable locations"
			     : "no debugging information")
		  << '\n';
	if (p.failures.empty()) {
		std::cout << "proved " << ROUTINE << " in " << path << " for " << p.holds_for << ": " << sum
			  << stack << '\n';
		return 0;
	}
	std::cout << "not proved: " << p.failures.size() << " properties fail; " << sum << stack << '\n';
	return 1;
}

} // namespace

int main(int argc, char **argv)
{
	try {
		// The proof's options come first; the rest is one of the modes.
		SolverOptions options;
		std::string cpu;
		std::string scratch; // the dump a cross-check needs when none was asked for
		for (; argc > 1; argc--, argv++) {
			std::string o = argv[1];
			if (o == "--smt-dump" && argc > 2) {
				options.dump_dir = argv[2];
				argc--, argv++;
			} else if (o == "--cpu" && argc > 2 && argv[2][0]) {
				cpu = argv[2];
				argc--, argv++;
			} else if (o == "--cross-check")
				options.cross_check = true;
			else if (o == "--query-work" && argc > 2) {
				std::string n = argv[2];
				if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos ||
					n.size() > 12 || std::stoull(n) == 0)
					return usage();
				options.limits.query = std::stoull(n);
				argc--, argv++;
			} else
				break;
		}
		std::string mode = argc > 1 ? argv[1] : "";
		bool proving = mode == "--trusted" && argc == 4;
		if (!proving &&
			(options.cross_check || !options.dump_dir.empty() || !cpu.empty() ||
				options.limits.query != Limits().query))
			return usage();
		if (proving && !options.dump_dir.empty()) {
			struct stat d;
			if (stat(options.dump_dir.c_str(), &d) != 0 || !S_ISDIR(d.st_mode))
				throw std::runtime_error(
					options.dump_dir + ": not a directory to dump the queries in");
		}
		if (proving && options.cross_check && options.dump_dir.empty()) {
			const char *tmpdir = std::getenv("TMPDIR");
			std::string tmpl =
				std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/prove-object.XXXXXX";
			if (!mkdtemp(tmpl.data()))
				throw std::runtime_error(
					"cannot make a directory for the cross-checked queries in " +
					tmpl.substr(0, tmpl.rfind('/')) +
					": set TMPDIR to a writable directory");
			options.dump_dir = scratch = tmpl;
		}
		if (proving) {
			int rc = 2;
			try {
				rc = run_proof(argv[2], argv[3], cpu, options);
			} catch (...) {
				if (!scratch.empty())
					std::system(("rm -rf '" + scratch + "'").c_str());
				throw;
			}
			if (!scratch.empty())
				std::system(("rm -rf '" + scratch + "'").c_str());
			return rc;
		}
		if (mode == "--loops" && argc == 3) {
			Loaded l = load_routine(argv[2]);
			std::cout << describe_loops(l.g);
			return 0;
		}
		if (mode == "--samples" && (argc == 4 || argc == 5)) {
			print_samples(unsigned(std::stoul(argv[2])), unsigned(std::stoul(argv[3])),
				argc == 5 ? argv[4] : "", std::cout);
			return 0;
		}
		if (mode == "--compare" && argc == 4)
			return compare(argv[2], argv[3], std::cout);
		if (mode == "--patch" && argc == 5) {
			std::string err = patch_object(argv[2], argv[3], argv[4]);
			if (!err.empty()) {
				std::cerr << "prove-object: " << err << '\n';
				return 2;
			}
			return 0;
		}
	} catch (const std::exception &e) {
		std::cerr << "prove-object: " << e.what() << '\n';
		return 2;
	}
	return usage();
}
