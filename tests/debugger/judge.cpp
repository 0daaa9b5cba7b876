/* SPDX-License-Identifier: MIT */
// judge: what gdb showed at each instruction of pelkns_strnlen, stepped
// under qemu-ppc's gdb stub, held to what the source's variables hold there.
//
//   judge PROGRAM RECORDS FIRST-LAST
//
// RECORDS is what tests/debugger/step.py wrote of PROGRAM's run (its head
// says how).  The bytes each call has read so far are counted by running
// each record's registers through the prover's own decoder and semantics
// (tools/ppc, as load-trace does), not read off gdb's disassembly.  Prints
// "pass NAME: what" or "fail NAME: why" for each check:
//   debugger-run        the program ran to its end, exit 0, each call returned
//                       and passed the end of its prologue (below)
//   debugger-cases      the calls had a bound of 0, a terminator first, one
//                       inside the bound and none within it
//   debugger-code       every instruction stepped is the routine's, of a
//                       form the semantics know
//   debugger-backtrace  at each instruction gdb unwinds the routine's frame
//                       to main's, at the call's return address and with
//                       the caller's r1 and r14-r31
//   debugger-lines      every source line gdb shows for an instruction is one
//                       of the function's, FIRST to LAST
//   debugger-s, debugger-maxlen
//                       where gdb prints the variable, it is its value on
//                       entry
//   debugger-len        where gdb prints len, with k bytes of s read so far:
//                       0 before the first read; k-1 or k after a non-zero
//                       byte (the increment may be pending); k-1 after the
//                       zero byte; at the return, the count returned
// The variables are held to that from the end of the prologue, as gdb
// finds it (where "break pelkns_strnlen" stops), on: an -O0 build keeps
// them in stack slots that its prologue has yet to fill, and says so of the
// whole function.  Until the source's "len = 0" has run, len has no value:
// a slot not yet stored to by the call may show anything.  A variable that
// gdb prints at no instruction of any call fails too.
// Exits 0 when every check passes, 1 when one fails, 2 when it cannot read
// its input.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "elf.h"
#include "hex.h"
#include "qemu_log.h"
#include "step.h"

namespace {

const char *const VARS[] = {"s", "maxlen", "len"};
constexpr unsigned NVARS_SHOWN = 3;

// What gdb printed of one variable: a value, nothing, or an error.
struct Shown {
	enum { Value, None, Error } kind = None;
	uint32_t value = 0;
	bool in_memory = false; // read from memory at ADDRESS
	uint32_t address = 0;
};

struct At {
	Logged regs;
	std::string frames;
	std::string caller_pc, caller_r1, caller_kept; // hex, "-" or "!"; r14-r31 comma-separated
	Shown vars[NVARS_SHOWN];
	unsigned long line = 0; // 0: none
};

struct Call {
	uint32_t s = 0, maxlen = 0;
	std::vector<uint8_t> bytes;
	std::vector<At> at;
	bool returned = false;
	uint32_t count = 0;

	std::string what() const
	{
		std::string b;
		for (uint8_t c : bytes)
			b += c >= 0x20 && c < 0x7f ? std::string(1, char(c))
				: c                ? "\\x" + hex_digits(c, 2)
						   : "";
		return "(\"" + b + "\", " + std::to_string(maxlen) + ")";
	}
};

struct Run {
	std::vector<Call> calls;
	std::string end; // the last record: "exit 0", "limit", "died", or "" when missing
	bool has_from = false;
	uint32_t from = 0; // where gdb's prologue ends
};

uint32_t number(const std::string &f, const std::string &where)
{
	size_t used = 0;
	unsigned long v = 0;
	try {
		v = std::stoul(f, &used, 16);
	} catch (const std::exception &) {
	}
	if (f.empty() || used != f.size() || v > 0xffffffffUL)
		throw std::runtime_error(where + ": '" + f + "' is not a hex word");
	return uint32_t(v);
}

Shown shown(const std::string &f, const std::string &where)
{
	Shown v;
	if (f == "!")
		v.kind = Shown::Error;
	else if (f != "-") {
		v.kind = Shown::Value;
		size_t at = f.find('@');
		v.value = number(f.substr(0, at), where);
		if (at != std::string::npos) {
			v.in_memory = true;
			v.address = number(f.substr(at + 1), where);
		}
	}
	return v;
}

Run read_records(const std::string &path)
{
	std::ifstream in(path);
	if (!in)
		throw std::runtime_error(path + ": cannot read");
	Run run;
	std::string line;
	for (unsigned long n = 1; std::getline(in, line); n++) {
		std::string where = path + ":" + std::to_string(n);
		std::vector<std::string> f = RunnerLine::words(line);
		if (f.empty())
			continue;
		if (!run.end.empty())
			throw std::runtime_error(where + ": a record after the end");
		bool open = !run.calls.empty() && !run.calls.back().returned;
		if (f[0] == "from" && f.size() == 2 && !run.has_from && run.calls.empty()) {
			run.has_from = true;
			run.from = number(f[1], where);
		} else if (f[0] == "call" && f.size() == 4 && !open && run.has_from) {
			Call c;
			c.s = number(f[1], where);
			c.maxlen = number(f[2], where);
			for (size_t i = 0; f[3] != "-" && i + 1 < f[3].size(); i += 2)
				c.bytes.push_back(uint8_t(number(f[3].substr(i, 2), where)));
			run.calls.push_back(c);
		} else if (f[0] == "at" && f.size() == 2 + STATE_WORDS + 4 + NVARS_SHOWN + 1 && open) {
			At a;
			a.regs.pc = number(f[1], where);
			std::array<uint32_t, STATE_WORDS> words;
			for (unsigned i = 0; i < STATE_WORDS; i++)
				words[i] = number(f[2 + i], where);
			static_cast<Regs &>(a.regs) = from_state_words(words);
			unsigned j = 2 + STATE_WORDS;
			a.frames = f[j];
			a.caller_pc = f[j + 1];
			a.caller_r1 = f[j + 2];
			a.caller_kept = f[j + 3];
			for (unsigned v = 0; v < NVARS_SHOWN; v++)
				a.vars[v] = shown(f[j + 4 + v], where);
			const std::string &line = f[j + 4 + NVARS_SHOWN];
			if (line.empty() || line.size() > 9 ||
				line.find_first_not_of("0123456789") != std::string::npos)
				throw std::runtime_error(where + ": '" + line + "' is not a line number");
			a.line = std::stoul(line);
			run.calls.back().at.push_back(a);
		} else if (f[0] == "back" && f.size() == 3 && open) {
			run.calls.back().returned = true;
			run.calls.back().count = number(f[2], where);
		} else if ((f[0] == "exit" && f.size() == 2) ||
			((f[0] == "limit" || f[0] == "died") && f.size() == 1)) {
			run.end = line;
		} else {
			throw std::runtime_error(where + ": not a record here: " + line);
		}
	}
	return run;
}

// One check's verdict: how many instructions it was held at, and the first
// that failed it.
struct Verdict {
	explicit Verdict(const char *n) : name(n) {}
	const char *name;
	unsigned held = 0, failed = 0;
	std::string first;

	void fail(const std::string &why)
	{
		if (!failed++)
			first = why;
	}
	void print(const std::string &what) const
	{
		if (failed)
			std::cout << "fail " << name << ": " << first
				  << (failed > 1 ? " (and " + std::to_string(failed - 1) + " more)" : "")
				  << "\n";
		else
			std::cout << "pass " << name << ": " << what << "\n";
	}
};

// FIELD names the word WANT.
bool names(const std::string &field, uint32_t want)
{
	size_t used = 0;
	try {
		return std::stoul(field, &used, 16) == want && used == field.size();
	} catch (const std::exception &) {
		return false;
	}
}

// R's r14-r31, as the records write them.
std::string kept(const Regs &r)
{
	std::string s;
	for (unsigned i = 14; i < 32; i++)
		s += (s.empty() ? "" : ",") + hex_digits(r.r(i));
	return s;
}

// The values len may have before an instruction, k bytes read, the last
// of them zero or not; and at the return, the count returned alone.  Until
// the source's "len = 0" has run, len holds nothing yet: read from memory
// that the call has not yet stored to, it may be anything (UNSET).
std::set<uint32_t> len_allowed(
	uint64_t k, bool last_zero, bool at_return, uint32_t count, bool unset, uint32_t got)
{
	std::set<uint32_t> want;
	if (k == 0)
		want = {unset ? got : 0};
	else if (last_zero)
		want = {uint32_t(k - 1)};
	else
		want = {uint32_t(k - 1), uint32_t(k)};
	if (at_return)
		want = want.count(count) ? std::set<uint32_t>{count} : std::set<uint32_t>{};
	return want;
}

std::string one_of(const std::set<uint32_t> &want)
{
	if (want.empty())
		return "nothing (the count returned is not a value len may have there)";
	std::string s;
	for (uint32_t v : want)
		s += (s.empty() ? "" : " or ") + std::to_string(v);
	return s;
}

int judge(const std::string &program, const std::string &records, unsigned long first, unsigned long last)
{
	Routine routine = read_routine(program, ROUTINE, ObjectType::Executable);
	Stepper stepper(routine);
	Run run = read_records(records);

	Verdict ran{"debugger-run"}, code{"debugger-code"}, bt{"debugger-backtrace"}, lines{"debugger-lines"};
	Verdict vars[NVARS_SHOWN] = {
		Verdict("debugger-s"), Verdict("debugger-maxlen"), Verdict("debugger-len")};
	unsigned instructions = 0, judged = 0;
	if (run.end != "exit 0")
		ran.fail(run.end.empty() ? "the records stop before the program's end"
					 : "the run ended: " + run.end);
	std::set<std::string> kinds;
	std::vector<bool> reached(run.calls.size());
	for (size_t n = 0; n < run.calls.size(); n++) {
		const Call &c = run.calls[n];
		std::string call = "call " + std::to_string(n + 1) + " " + c.what();
		if (!c.returned)
			ran.fail(call + " did not return");
		if (c.maxlen == 0)
			kinds.insert("bound 0");
		else if (!c.bytes.empty() && c.bytes[0] == 0)
			kinds.insert("terminator first");
		else if (!c.bytes.empty() && c.bytes.back() == 0)
			kinds.insert("terminator inside the bound");
		else if (c.bytes.size() == c.maxlen)
			kinds.insert("no terminator within the bound");
		if (c.at.empty()) {
			ran.fail(call + ": no instruction stepped");
			continue;
		}
		const Logged &entry = c.at.front().regs;
		uint64_t k = 0;
		bool last_zero = false, from = false;
		std::set<uint32_t> stored;
		for (size_t i = 0; i < c.at.size(); i++) {
			const At &a = c.at[i];
			instructions++;
			std::string where = call + " at +" + hex(a.regs.pc - routine.addr);
			if (!stepper.contains(a.regs.pc)) {
				code.fail(where + ": not the routine's code");
				break;
			}
			Effect e = stepper.step(a.regs);
			where += " (" + e.text + ")";
			code.held++;
			if (!e.known) {
				code.fail(where + ": a form the semantics do not know");
				break;
			}

			if (a.line) {
				lines.held++;
				if (a.line < first || a.line > last)
					lines.fail(where + ": gdb shows line " + std::to_string(a.line) +
						", outside the function's lines " + std::to_string(first) +
						"-" + std::to_string(last));
			}

			bt.held++;
			std::string frames_want = "strnlen,main", alias = std::string(ROUTINE) + ",main";
			if (a.frames != frames_want && a.frames != alias)
				bt.fail(where + ": gdb unwinds to " + a.frames + ", not " + frames_want);
			else if (!names(a.caller_pc, entry[LR]))
				bt.fail(where + ": main's frame is at pc " + a.caller_pc +
					", not the return address " + hex(entry[LR]));
			else if (!names(a.caller_r1, entry.r(1)))
				bt.fail(where + ": main's frame has r1 " + a.caller_r1 +
					", not the caller's " + hex(entry.r(1)));
			else if (a.caller_kept != kept(entry))
				bt.fail(where + ": main's frame has r14-r31 " + a.caller_kept +
					", not the caller's " + kept(entry));

			from = from || a.regs.pc == run.from;
			judged += from;
			reached[n] = from;
			bool at_return = i + 1 == c.at.size() && c.returned;
			const Shown &len = a.vars[2];
			std::set<uint32_t> want[NVARS_SHOWN] = {{c.s}, {c.maxlen},
				len_allowed(k, last_zero, at_return, c.count,
					len.in_memory && !stored.count(len.address), len.value)};
			for (unsigned v = 0; v < NVARS_SHOWN; v++) {
				const Shown &got = a.vars[v];
				if (got.kind == Shown::None || !from)
					continue;
				vars[v].held++;
				if (got.kind == Shown::Error)
					vars[v].fail(where + ": gdb cannot print " + VARS[v] +
						" (its error is in gdb's output)");
				else if (!want[v].count(got.value))
					vars[v].fail(where + ": " + VARS[v] + " is " +
						(v == 0 ? hex(got.value) : std::to_string(got.value)) +
						", want " +
						(v == 0                  ? hex(c.s)
								: v == 1 ? std::to_string(c.maxlen)
									 : one_of(want[v])) +
						", " + std::to_string(k) + " bytes read");
			}

			if (e.store)
				stored.insert(e.address);
			if (e.byte_load && e.address - c.s < c.maxlen) {
				uint32_t j = e.address - c.s;
				last_zero = j < c.bytes.size() && c.bytes[j] == 0;
				k++;
			}
		}
	}
	static const char *const all_kinds[] = {"bound 0", "terminator first", "terminator inside the bound",
		"no terminator within the bound"};
	std::string missing;
	for (const char *kind : all_kinds)
		if (!kinds.count(kind))
			missing += (missing.empty() ? "" : ", ") + std::string(kind);
	Verdict cases{"debugger-cases"};
	if (!missing.empty())
		cases.fail("no call with " + missing);

	for (size_t n = 0; n < run.calls.size(); n++)
		if (!reached[n])
			ran.fail("call " + std::to_string(n + 1) + " " + run.calls[n].what() +
				" never reaches the prologue's end, as gdb finds it, at " + hex(run.from));
	std::string calls = std::to_string(run.calls.size()) + " calls";
	ran.print(calls + ", " + std::to_string(instructions) + " instructions stepped");
	cases.print("bound 0, terminator first, one inside the bound, none within it");
	code.print(std::to_string(code.held) + " instructions of the routine");
	bt.print("main at the return address, with the caller's r1 and r14-r31, at " +
		std::to_string(bt.held) + " instructions");
	if (!lines.held && !lines.failed)
		lines.fail("gdb gives a line at no instruction");
	lines.print("lines " + std::to_string(first) + "-" + std::to_string(last) + " at the " +
		std::to_string(lines.held) + " instructions gdb gives a line");
	bool failed = ran.failed || cases.failed || code.failed || bt.failed || lines.failed;
	for (unsigned v = 0; v < NVARS_SHOWN; v++) {
		if (!vars[v].held && !vars[v].failed)
			vars[v].fail(std::string("gdb prints ") + VARS[v] + " at no instruction of any call");
		vars[v].print(std::to_string(vars[v].held) + " values printed at the " +
			std::to_string(judged) + " instructions from the prologue's end");
		failed = failed || vars[v].failed;
	}
	return failed ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
	unsigned long first = 0, last = 0;
	char end = 0;
	if (argc != 4 || std::sscanf(argv[3], "%lu-%lu%c", &first, &last, &end) != 2 || first > last) {
		std::cerr << "usage: judge PROGRAM RECORDS FIRST-LAST\n";
		return 2;
	}
	try {
		return judge(argv[1], argv[2], first, last);
	} catch (const std::exception &e) {
		std::cerr << "judge: " << e.what() << "\n";
		return 2;
	}
}
