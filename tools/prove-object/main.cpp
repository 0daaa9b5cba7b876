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
#include "records.h"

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
		   "                    [--records FILE] --trusted FORMS OBJECT\n"
		   "                                                prove the routine for CPU (as -mcpu "
		   "names it);\n"
		   "                                                --smt-dump writes each\n"
		   "                                                solver query to DIR, --cross-check has "
		   "cvc5\n"
		   "                                                answer each again (exit 2 if it "
		   "disagrees)\n"
		   "                                                --records FILE: the verdict as "
		   "records\n"
		   "                                                (docs/records.md) in FILE\n"
		   "                                                --query-work N: the work one query may "
		   "do\n"
		   "       prove-object --loops OBJECT              its loops and the byte loads in each, as "
		   "records\n"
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

// The records of the proof (docs/records.md), when asked for: written
// whole at the end, so that a file without its "verdict" or "refused"
// record is a proof that did not end.
struct Records {
	std::string path;
	std::string text;
	void add(const Record &r) { text += r.text(); }
	void write() const
	{
		if (path.empty())
			return;
		std::ofstream out(path, std::ios::trunc);
		out << text;
		if (!out.flush())
			throw std::runtime_error(path + ": cannot write the proof's records");
	}
};

int run_proof(const std::string &trusted_path, const std::string &path, const std::string &cpu,
	const SolverOptions &options, Records &rec)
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
	if (trusted.empty()) {
		std::cout << "note: no form is trusted (" << trusted_path << " is empty)\n";
		rec.add(Record("note").str("text", "no form is trusted (" + trusted_path + " is empty)"));
	}
	auto t0 = std::chrono::steady_clock::now();
	Loaded l = load_routine(path);
	Debugging dbg{read_unwind_table(path, l.g.entry, l.g.end, l.r.section_size),
		read_debug_info(path, l.g.entry, l.g.end)};
	Proof p = prove(l.r, l.code, l.g, trusted, cpu, options, &dbg);
	double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	for (const std::string &inv : p.invariants) {
		std::cout << "invariant: " << inv << '\n';
		rec.add(Record("invariant").str("text", inv));
	}
	// tests/check-object lets these stores and word loads be, once proved.
	for (uint32_t a : p.frame_stores) {
		std::cout << "frame store " << hex_digits(a) << '\n';
		rec.add(Record("frame-access").str("access", "store").num("address", a));
	}
	for (uint32_t a : p.frame_loads) {
		std::cout << "frame load " << hex_digits(a) << '\n';
		rec.add(Record("frame-access").str("access", "load").num("address", a));
	}
	for (unsigned i = 0; i < NPROPERTIES; i++) {
		Property prop = Property(i);
		const char *name = property_name(prop);
		const Failure *f = nullptr;
		for (const Failure &x : p.failures)
			if (x.property == prop)
				f = &x;
		// A path stops at its first failure, so while one property fails
		// the others are not proved, only not seen to fail.
		Record r("property");
		r.str("name", name);
		if (!f) {
			const char *verdict = p.failures.empty() ? "pass" : "open";
			std::cout << verdict << ' ' << name;
			r.str("verdict", verdict);
			if (p.failures.empty() && prop == Property::TimeBound) {
				std::cout << ": at most " << time_bound(p) << " instructions";
				r.num("time_base", p.time_base).num("time_per_byte", p.time_per_byte);
			}
			std::cout << '\n';
			rec.add(r);
			continue;
		}
		std::cout << "fail " << name << ": " << f->why << '\n';
		rec.add(r.str("verdict", "fail").str("why", f->why));
		const Counterexample &cx = f->counterexample;
		if (cx.shown == Counterexample::None)
			continue;
		std::cout << counterexample_line(cx, prop) << '\n';
		Record c("counterexample");
		c.str("property", name).str("shown", shown_name(cx.shown));
		if (cx.shown != Counterexample::SymbolicOnly || cx.tried)
			c.num("page_offset", cx.page_offset)
				.num("maxlen", cx.maxlen)
				.num("length", cx.length);
		if (cx.shown == Counterexample::Run || cx.shown == Counterexample::NotSeen ||
			cx.shown == Counterexample::NotRunToEnd)
			c.nums("bytes", std::vector<uint64_t>(cx.bytes.begin(), cx.bytes.end()));
		if (cx.shown == Counterexample::NotRunToEnd)
			c.num("run_limit", cx.run_limit);
		rec.add(c.str("text", counterexample_line(cx, prop)));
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
	std::string debugging =
		(p.table ? "unwinding rules at " + std::to_string(p.unwind_checked) + " instructions"
			 : "no unwinding table") +
		std::string(", ") +
		(p.info ? std::to_string(p.locations_checked) + " variable locations"
			: "no debugging information");
	std::cout << "debugging checked: " << debugging << '\n';
	rec.add(Record("debugging")
			.flag("table", p.table)
			.num("unwind_checked", p.unwind_checked)
			.flag("info", p.info)
			.num("locations_checked", p.locations_checked)
			.str("text", debugging));
	Record v("verdict");
	v.flag("proved", p.failures.empty())
		.str("routine", ROUTINE)
		.str("object", path)
		.num("failures", p.failures.size())
		.num("instructions", l.code.size())
		.num("paths", p.paths)
		.num("loops", p.loops)
		.num("queries", p.queries)
		.num("work", p.work)
		.num("largest_query", p.largest_query)
		.real("seconds", secs)
		.num("stack", p.frame);
	if (p.failures.empty()) {
		std::string line = "proved " + std::string(ROUTINE) + " in " + path + " for " + p.holds_for +
			": " + sum + stack;
		std::cout << line << '\n';
		rec.add(v.str("holds_for", p.holds_for)
				.num("time_base", p.time_base)
				.num("time_per_byte", p.time_per_byte)
				.str("text", line));
		return 0;
	}
	std::string line =
		"not proved: " + std::to_string(p.failures.size()) + " properties fail; " + sum + stack;
	std::cout << line << '\n';
	rec.add(v.str("text", line));
	return 1;
}

} // namespace

int main(int argc, char **argv)
{
	try {
		// The proof's options come first; the rest is one of the modes.
		SolverOptions options;
		Records rec;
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
			} else if (o == "--records" && argc > 2 && argv[2][0]) {
				rec.path = argv[2];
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
				!rec.path.empty() || options.limits.query != Limits().query))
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
			// A stale file must not pass for this proof's, even if it is
			// killed before it ends.
			rec.write();
			try {
				rc = run_proof(argv[2], argv[3], cpu, options, rec);
				rec.write();
			} catch (const std::exception &e) {
				if (!scratch.empty())
					std::system(("rm -rf '" + scratch + "'").c_str());
				rec.text.clear();
				rec.add(Record("error").str("why", e.what()));
				rec.write();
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
