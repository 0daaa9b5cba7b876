/* SPDX-License-Identifier: MIT */
// semantics-check: tests semantics-runner, whose lines the prover's model of
// the instructions is held to.  Each case is an instruction whose effect
// needs no model to predict: a move between registers, a branch, a load
// from the data window, a store to a store window, a fault, a refusal.  Moves from and to CR, XER,
// CTR and LR show that every field of the given state really reaches the
// CPU and every field of the CPU's state really comes back.  Each case runs
// from three states: mixed bits, all ones, all zeros.
//
//   semantics-check cases > IN           the runner's input
//   semantics-check verify OUT           its output, judged
//
// verify prints "pass CASE" or "fail CASE: why" for each case.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "regs.h"
#include "windows.h"

namespace {

using State = Regs;

struct Outcome {
	State after;
	std::string nia;
	std::string stored = "-";
};

struct Case {
	std::string name;
	uint32_t insn;
	std::function<void(State &)> setup; // the before-state's own values
	std::function<void(const State &, Outcome &)> effect; // on a copy of before, NIA PC+4
};

std::vector<std::pair<std::string, State>> base_states()
{
	State mixed, ones, zeros;
	for (int i = 0; i < 32; i++) {
		mixed.r(i) = 0x9e3779b9u * (i + 1);
		ones.r(i) = 0xffffffff;
		zeros.r(i) = 0;
	}
	mixed.set_cr(0x2468ace1), mixed[XER] = 0xa000005a, mixed[CTR] = 0x13579bdf, mixed[LR] = 0x2000bee8;
	// This CPU has no OV32 and CA32: mtxer ffffffff gives fff3ffff (a case below).
	ones.set_cr(0xffffffff), ones[XER] = 0xfff3ffff, ones[CTR] = 0xffffffff, ones[LR] = 0xffffffff;
	return {{"mixed", mixed}, {"ones", ones}, {"zeros", zeros}};
}

uint32_t mr(int d, int s) { return 0x7c000378 | s << 21 | d << 16 | s << 11; }

void goes_to(Outcome &o, uint32_t nia) { o.nia = hex8(nia); }
auto none = [](State &) {};
auto nothing = [](const State &, Outcome &) {};
auto faults(const char *sig)
{
	return [sig](const State &, Outcome &o) { o.nia = std::string("fault-") + sig; };
}
auto skipped(const char *why)
{
	return [why](const State &, Outcome &o) { o.nia = std::string("skip-") + why; };
}

std::vector<Case> cases()
{
	std::vector<Case> c = {
		{"nop", 0x60000000, none, nothing}, // ori 0,0,0
		// The CPU the prover's model is held to; QEMU_CPU would change it.
		{"mfpvr-is-750", 0x7c7f42a6, none,
			[](const State &, Outcome &o) { o.after.r(3) = 0x00080301; }},
		{"mfcr", 0x7c600026, none, [](const State &b, Outcome &o) { o.after.r(3) = b.cr(); }},
		{"mtcr", 0x7c6ff120, none, [](const State &b, Outcome &o) { o.after.set_cr(b.r(3)); }},
		{"mfxer", 0x7c6102a6, none, [](const State &b, Outcome &o) { o.after.r(3) = b[XER]; }},
		{"mtxer", 0x7c6103a6, [](State &s) { s.r(3) &= 0xfff3ffff; },
			[](const State &b, Outcome &o) { o.after[XER] = b.r(3); }},
		{"mtxer-has-no-ov32-ca32", 0x7c6103a6, [](State &s) { s.r(3) = 0xffffffff; },
			[](const State &, Outcome &o) { o.after[XER] = 0xfff3ffff; }},
		{"mfctr", 0x7c6902a6, none, [](const State &b, Outcome &o) { o.after.r(3) = b[CTR]; }},
		{"mtctr", 0x7c6903a6, none, [](const State &b, Outcome &o) { o.after[CTR] = b.r(3); }},
		{"mflr", 0x7c6802a6, none, [](const State &b, Outcome &o) { o.after.r(3) = b[LR]; }},
		{"mtlr", 0x7c6803a6, none, [](const State &b, Outcome &o) { o.after[LR] = b.r(3); }},
		{"lbz-data-window", 0x88640123, [](State &s) { s.r(4) = 0x30001000; },
			[](const State &, Outcome &o) { o.after.r(3) = sample_byte(0x30001123); }},
		{"lbz-last-byte-of-window", 0x886400ff, [](State &s) { s.r(4) = 0x3000ff00; },
			[](const State &, Outcome &o) { o.after.r(3) = sample_byte(0x3000ffff); }},
		{"lbzx-data-window", 0x7c6428ae, [](State &s) { s.r(4) = 0x30000000, s.r(5) = 0x7; },
			[](const State &, Outcome &o) { o.after.r(3) = sample_byte(0x30000007); }},
		{"lbz-past-window-faults", 0x88640000, [](State &s) { s.r(4) = 0x30010000; },
			faults("SIGSEGV")},
		// rA = 0 is no register: the displacement alone, on either side of
		// 0, whatever r0 holds; each end of the two windows there.
		{"lbz-ra-0-is-0", 0x88601234, [](State &s) { s.r(0) = 0x30001000; },
			[](const State &, Outcome &o) { o.after.r(3) = sample_byte(0x1234); }},
		{"lbz-ra-0-low-window", 0x88601000, none,
			[](const State &, Outcome &o) { o.after.r(3) = sample_byte(0x1000); }},
		{"lbz-ra-0-low-window", 0x88606fff, none,
			[](const State &, Outcome &o) { o.after.r(3) = sample_byte(0x6fff); }},
		{"lbz-ra-0-high-window", 0x88608000, none,
			[](const State &, Outcome &o) { o.after.r(3) = sample_byte(0xffff8000); }},
		{"lbz-ra-0-high-window", 0x8860dfff, none,
			[](const State &, Outcome &o) { o.after.r(3) = sample_byte(0xffffdfff); }},
		// Stores: the bytes come back, each window's from its first changed
		// byte to its last, and the window is put back for the next line.
		// 11223344 differs from every byte the windows hold there.
		{"stw-store-window", 0x90640010, [](State &s) { s.r(3) = 0x11223344, s.r(4) = STORE_WINDOW; },
			[](const State &, Outcome &o) { o.stored = "31000010=11223344"; }},
		{"nop-after-a-store", 0x60000000, none, nothing},
		{"stwu-store-window", 0x94640008,
			[](State &s) { s.r(3) = 0x11223344, s.r(4) = STORE_WINDOW + 0x100; },
			[](const State &, Outcome &o) {
				o.after.r(4) = STORE_WINDOW + 0x108;
				o.stored = "31000108=11223344";
			}},
		{"stb-ra-0-low-store-window", 0x98607000, [](State &s) { s.r(3) = 0x11223344; },
			[](const State &, Outcome &o) { o.stored = "00007000=44"; }},
		{"sth-ra-0-high-store-window", 0xb060e010, [](State &s) { s.r(3) = 0x11223344; },
			[](const State &, Outcome &o) { o.stored = "ffffe010=3344"; }},
		{"stw-data-window-faults", 0x90640000, [](State &s) { s.r(4) = DATA_WINDOW + 0x1000; },
			faults("SIGSEGV")},
		{"lbzx-ra-equals-rb", 0x7c6420ae, [](State &s) { s.r(4) = 0x18000800; },
			[](const State &, Outcome &o) { o.after.r(3) = sample_byte(0x30001000); }},
		{"illegal-faults", 0x00000000, none, faults("SIGILL")},
		{"trap-at-pc-faults", 0x7fe00008, none, faults("SIGTRAP")},
		{"b-forward", 0x48000008, none, [](const State &, Outcome &o) { goes_to(o, SAMPLE_PC + 8); }},
		{"b-window-start", 0x4bff8000, none,
			[](const State &, Outcome &o) { goes_to(o, 0x20000000); }},
		{"b-window-end", 0x48007ffc, none, [](const State &, Outcome &o) { goes_to(o, 0x2000fffc); }},
		{"bl", 0x48000101, none,
			[](const State &, Outcome &o) {
				o.after[LR] = SAMPLE_PC + 4;
				goes_to(o, SAMPLE_PC + 0x100);
			}},
		{"b-out-of-window", 0x48100000, none,
			[](const State &, Outcome &o) { goes_to(o, SAMPLE_PC + 0x100000); }},
		{"blr", 0x4e800020, [](State &s) { s[LR] = 0x2000abcf; },
			[](const State &, Outcome &o) { goes_to(o, 0x2000abcc); }},
		{"bctr", 0x4e800420, [](State &s) { s[CTR] = 0x20000004; },
			[](const State &, Outcome &o) { goes_to(o, 0x20000004); }},
		{"bctr-to-data-window", 0x4e800420, [](State &s) { s[CTR] = 0x30000000; },
			[](const State &, Outcome &o) { goes_to(o, 0x30000000); }},
		{"bdnz", 0x42000008, none,
			[](const State &b, Outcome &o) {
				o.after[CTR] = b[CTR] - 1;
				goes_to(o, o.after[CTR] ? SAMPLE_PC + 8 : SAMPLE_PC + 4);
			}},
		{"bdnz-from-1", 0x42000008, [](State &s) { s[CTR] = 1; },
			[](const State &, Outcome &o) { o.after[CTR] = 0; }},
		{"b-self-skipped", 0x48000000, none, skipped("self")},
		{"blr-self-skipped", 0x4e800020, [](State &s) { s[LR] = SAMPLE_PC | 3; }, skipped("self")},
		{"sc-skipped", 0x44000002, none, skipped("sc")},
		{"vsx-skipped", 0xf3471a90, none, skipped("vsx")},
		{"bctr-into-runner-skipped", 0x4e800420, [](State &s) { s[CTR] = 0x10000100; },
			skipped("target")},
		// r1 left inside the runner's signal stack, low, high and at its base.
		{"r1-on-signal-stack", 0x60000000, [](State &s) { s.r(1) = 0x2ff00010; }, nothing},
		{"r1-on-signal-stack", 0x60000000, [](State &s) { s.r(1) = 0x2ff0fff0; }, nothing},
		{"r1-on-signal-stack", 0x3c202ff0, none, // lis r1,0x2ff0
			[](const State &, Outcome &o) { o.after.r(1) = 0x2ff00000; }},
	};
	// Every GPR in and out: r(n+1) = rn, around the ring.
	for (int n = 0; n < 32; n++) {
		int d = (n + 1) % 32;
		c.push_back({"mr-every-gpr", mr(d, n), none,
			[n, d](const State &b, Outcome &o) { o.after.r(d) = b.r(n); }});
	}
	return c;
}

struct Line {
	std::string name, state;
	uint32_t insn;
	State before;
	Outcome want;
};

std::vector<Line> lines()
{
	std::vector<Line> all;
	for (const Case &c : cases())
		for (const auto &[state_name, base] : base_states()) {
			Line l{c.name, state_name, c.insn, base, {}};
			c.setup(l.before);
			l.want.after = l.before;
			l.want.nia = hex8(SAMPLE_PC + 4);
			c.effect(l.before, l.want);
			if (l.want.nia.compare(0, 5, "fault") == 0 || l.want.nia.compare(0, 4, "skip") == 0)
				l.want.after = l.before; // nothing changes on a fault, nothing runs on a skip
			all.push_back(l);
		}
	return all;
}

// The line the runner is given for L, and must echo at the head of its own.
RunnerLine input(const Line &l)
{
	RunnerLine in;
	in.form = l.name;
	in.insn = l.insn;
	in.pc = SAMPLE_PC;
	in.before = l.before;
	return in;
}

// Why the runner's line is not what the case predicts, or "".
std::string judge(const Line &l, const std::string &got)
{
	RunnerLine out;
	std::string why = out.parse(RunnerLine::words(got), true);
	if (!why.empty())
		return why + ": " + got;
	if (out.input() != input(l).input())
		return "the line does not echo its input: " + got;
	for (unsigned i = 0; i < NREGS; i++)
		if (out.after[i] != l.want.after[i])
			return reg_name(i) + " is " + hex_digits(out.after[i], reg_bits(i) / 4) + ", want " +
				hex_digits(l.want.after[i], reg_bits(i) / 4);
	if (out.nia != l.want.nia)
		return "NIA is " + out.nia + ", want " + l.want.nia;
	if (out.stored != l.want.stored)
		return "the store windows hold " + out.stored + ", want " + l.want.stored;
	return "";
}

int verify(const char *path)
{
	std::ifstream out(path);
	if (!out) {
		std::cerr << "semantics-check: cannot read " << path << "\n";
		return 2;
	}
	std::vector<std::string> order;
	std::map<std::string, std::string> failure; // the first per case
	for (const Line &l : lines()) {
		if (!failure.count(l.name))
			order.push_back(l.name), failure[l.name] = "";
		std::string got, why;
		if (!std::getline(out, got))
			why = "no line from the runner";
		else
			why = judge(l, got);
		if (!why.empty() && failure[l.name].empty())
			failure[l.name] = "from " + l.state + " state, " + hex8(l.insn) + ": " + why;
	}
	for (const std::string &name : order) {
		if (failure[name].empty())
			std::cout << "pass " << name << "\n";
		else
			std::cout << "fail " << name << ": " << failure[name] << "\n";
	}
	std::string extra;
	std::cout << (std::getline(out, extra) ? "fail" : "pass") << " no-lines-beyond-the-cases"
		  << (extra.empty() ? "" : ": " + extra) << "\n";
	return 0;
}

} // namespace

int main(int argc, char **argv)
{
	std::string mode = argc > 1 ? argv[1] : "";
	if (mode == "cases" && argc == 2) {
		for (const Line &l : lines())
			std::cout << input(l).input() << "\n";
		return 0;
	}
	if (mode == "verify" && argc == 3)
		return verify(argv[2]);
	std::cerr << "usage: semantics-check cases | semantics-check verify RUNNER-OUTPUT\n";
	return 2;
}
