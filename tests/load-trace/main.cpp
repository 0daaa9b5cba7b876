/* SPDX-License-Identifier: MIT */
// load-trace: every load pelkns_strnlen makes on the target, checked byte
// by byte against what the caller made readable.
//
//   load-trace range PROGRAM
//       prints the routine's address range in PROGRAM, for qemu's -dfilter
//   load-trace check PROGRAM CALLS TRACE
//       reads TRACE, qemu-ppc's log of PROGRAM under -d exec,cpu with one
//       instruction per block, filtered to the routine, and CALLS, one line
//       per call the program made: "S MAXLEN WANT WHAT", S and MAXLEN in
//       hex, WANT the count it must return, WHAT a name for messages.
//       Prints "pass NAME" or "fail NAME: why" for each check:
//   trace-calls-match          the calls traced are the calls made, in order
//   trace-byte-loads-in-order  the loads of a call are single bytes at s,
//                              s+1, ... up to the last byte it may read, each
//                              once, and nothing else
//   trace-no-stores            no call writes memory
//   trace-registers-preserved  r1, r2, r13-r31 and CR fields 2-4 come back
//   trace-returns-to-caller    each call runs only the routine's code and
//                              returns to its caller's LR
// Exits 0 when every check passes, 1 when one fails, 2 when it cannot read
// its input.

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "elf.h"
#include "qemu_log.h"
#include "step.h"
#include "trace.h"

namespace {

struct Made {
	uint32_t s, maxlen, want;
	std::string what;
	// The contract: offsets 0 to the terminator, or to maxlen - 1.
	uint64_t readable() const { return std::min<uint64_t>(uint64_t(want) + 1, maxlen); }
};

std::vector<Made> read_calls(const std::string &path)
{
	std::ifstream in(path);
	if (!in)
		throw std::runtime_error(path + ": cannot read");
	std::vector<Made> made;
	std::string line;
	for (unsigned long n = 1; std::getline(in, line); n++) {
		Made m;
		std::istringstream f(line);
		f >> std::hex >> m.s >> m.maxlen >> std::dec >> m.want >> std::ws;
		std::getline(f, m.what);
		if (!f && !f.eof())
			throw std::runtime_error(path + ":" + std::to_string(n) + ": not S MAXLEN WANT WHAT");
		made.push_back(m);
	}
	return made;
}

std::string offset(uint32_t at, uint32_t s)
{
	int64_t d = int32_t(at - s);
	return d < 0 ? "s" + std::to_string(d) : "s+" + std::to_string(d);
}

// Why the loads of one call are wrong, or "".
std::string loads_wrong(const Call &c, const Made &m)
{
	uint64_t want = m.readable(), k = 0;
	for (const Effect &a : c.accesses) {
		if (a.store)
			continue;
		if (!a.byte_load)
			return "load " + std::to_string(k + 1) + " is " + a.text + ", not a byte load";
		uint32_t at = a.address - m.s;
		std::string load = "load " + std::to_string(k + 1) + " reads " + offset(a.address, m.s);
		if (at < k)
			return load + " again";
		if (k >= want)
			return load +
				(want ? ", past s+" + std::to_string(want - 1) + ", the last byte it may read"
				      : ", but it may read nothing");
		if (at != k)
			return load + ", want s+" + std::to_string(k);
		k++;
	}
	if (k != want)
		return "read " + std::to_string(k) + " bytes, want " + std::to_string(want) +
			(c.returned ? "" : "; it " + c.escape);
	return "";
}

std::string stores(const Call &c, const Made &)
{
	for (const Effect &a : c.accesses) {
		if (!a.store)
			continue;
		char at[16];
		std::snprintf(at, sizeof at, "%#" PRIx32, a.address);
		return a.text + " at " + at;
	}
	return "";
}

// Prints one check: its name, and the first few calls that fail it.
template <class Why>
bool report(const char *name, const std::vector<Call> &calls, const std::vector<Made> &made, Why why,
	const std::string &summary)
{
	std::string first;
	unsigned bad = 0;
	for (size_t i = 0; i < calls.size(); i++) {
		std::string w = why(calls[i], made[i]);
		if (w.empty())
			continue;
		if (bad++ < 3)
			first += (first.empty() ? "" : "; ") + made[i].what + ": " + w;
	}
	if (bad == 0) {
		std::printf("pass %s: %s\n", name, summary.c_str());
		return true;
	}
	std::printf("fail %s: %s%s\n", name, first.c_str(),
		bad > 3 ? ("; and " + std::to_string(bad - 3) + " more calls").c_str() : "");
	return false;
}

int check(const std::string &prog, const std::string &calls_path, const std::string &trace_path)
{
	Routine routine = read_routine(prog, ROUTINE, ObjectType::Executable);
	std::vector<Made> made = read_calls(calls_path);
	Stepper stepper(routine);
	QemuLog log(trace_path);
	Trace t = cut(log, stepper, routine.addr);

	std::string why;
	if (made.empty())
		why = "the program made no calls";
	else if (t.calls.size() != made.size())
		why = "traced " + std::to_string(t.calls.size()) + " calls, the program made " +
			std::to_string(made.size());
	else if (t.outside) {
		char b[96];
		std::snprintf(b, sizeof b, "%lu instructions traced outside any call, the first at %#" PRIx32,
			t.outside, t.first_outside);
		why = b;
	}
	for (size_t i = 0; why.empty() && i < made.size(); i++) {
		const Regs &e = t.calls[i].entry;
		if (e.r(3) != made[i].s || e.r(4) != made[i].maxlen) {
			char b[96];
			std::snprintf(b, sizeof b, "call %zu came with s %#" PRIx32 ", maxlen %#" PRIx32,
				i + 1, e.r(3), e.r(4));
			why = made[i].what + ": " + b;
		}
	}
	if (!why.empty()) {
		std::printf("fail trace-calls-match: %s\n", why.c_str());
		for (const char *n : {"trace-byte-loads-in-order", "trace-no-stores",
			     "trace-registers-preserved", "trace-returns-to-caller"})
			std::printf("fail %s: the calls do not match\n", n);
		return 1;
	}
	uint64_t loads = 0;
	for (const Made &m : made)
		loads += m.readable();
	std::printf("pass trace-calls-match: %zu calls\n", made.size());
	bool ok = report("trace-byte-loads-in-order", t.calls, made, loads_wrong,
		std::to_string(loads) + " byte loads");
	ok &= report("trace-no-stores", t.calls, made, stores, "none");
	ok &= report(
		"trace-registers-preserved", t.calls, made,
		[](const Call &c, const Made &) { return c.clobbered; }, "all of them");
	ok &= report(
		"trace-returns-to-caller", t.calls, made,
		[](const Call &c, const Made &) { return c.returned ? "" : "it " + c.escape; }, "every call");
	return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
	std::vector<std::string> a(argv + 1, argv + argc);
	try {
		if (a.size() == 2 && a[0] == "range") {
			Routine r = read_routine(a[1], ROUTINE, ObjectType::Executable);
			std::printf("0x%08" PRIx32 "+0x%zx\n", r.addr, r.code.size());
			return 0;
		}
		if (a.size() == 4 && a[0] == "check")
			return check(a[1], a[2], a[3]);
	} catch (const std::exception &e) {
		std::fprintf(stderr, "load-trace: %s\n", e.what());
		return 2;
	}
	std::fprintf(stderr,
		"usage: load-trace range PROGRAM\n"
		"       load-trace check PROGRAM CALLS TRACE\n");
	return 2;
}
