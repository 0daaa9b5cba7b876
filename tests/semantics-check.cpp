/* SPDX-License-Identifier: MIT */
// semantics-check: tests semantics-runner, whose lines the prover's model of
// the instructions is held to.  Each case is an instruction whose effect
// needs no model to predict: a move between registers, a branch, a load
// from the data window, a fault, a refusal.  Moves from and to CR, XER,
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

#include "windows.h"

namespace {

struct State {
	uint32_t r[32], cr, xer, ctr, lr;
};

struct Outcome {
	State after;
	std::string nia;
};

struct Case {
	std::string name;
	uint32_t insn;
	std::function<void(State &)> setup;              // the before-state's own values
	std::function<void(const State &, Outcome &)> effect;   // on a copy of before, NIA PC+4
};

std::string hex(uint32_t v)
{
	char b[12];
	std::snprintf(b, sizeof b, "%08x", v);
	return b;
}

std::vector<std::pair<std::string, State>> base_states()
{
	State mixed, ones, zeros;
	for (int i = 0; i < 32; i++) {
		mixed.r[i] = 0x9e3779b9u * (i + 1);
		ones.r[i] = 0xffffffff;
		zeros.r[i] = 0;
	}
	mixed.cr = 0x2468ace1, mixed.xer = 0xa000005a, mixed.ctr = 0x13579bdf, mixed.lr = 0x2000bee8;
	// This CPU has no OV32 and CA32: mtxer ffffffff gives fff3ffff (a case below).
	ones.cr = 0xffffffff, ones.xer = 0xfff3ffff, ones.ctr = 0xffffffff, ones.lr = 0xffffffff;
	zeros.cr = zeros.xer = zeros.ctr = zeros.lr = 0;
	return {{"mixed", mixed}, {"ones", ones}, {"zeros", zeros}};
}

uint32_t mr(int d, int s) { return 0x7c000378 | s << 21 | d << 16 | s << 11; }

void goes_to(Outcome &o, uint32_t nia) { o.nia = hex(nia); }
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
		{"nop", 0x60000000, none, nothing},   // ori 0,0,0
		// The CPU the prover's model is held to; QEMU_CPU would change it.
		{"mfpvr-is-750", 0x7c7f42a6, none,
		    [](const State &, Outcome &o) { o.after.r[3] = 0x00080301; }},
		{"mfcr", 0x7c600026, none, [](const State &b, Outcome &o) { o.after.r[3] = b.cr; }},
		{"mtcr", 0x7c6ff120, none, [](const State &b, Outcome &o) { o.after.cr = b.r[3]; }},
		{"mfxer", 0x7c6102a6, none, [](const State &b, Outcome &o) { o.after.r[3] = b.xer; }},
		{"mtxer", 0x7c6103a6, [](State &s) { s.r[3] &= 0xfff3ffff; },
		    [](const State &b, Outcome &o) { o.after.xer = b.r[3]; }},
		{"mtxer-has-no-ov32-ca32", 0x7c6103a6, [](State &s) { s.r[3] = 0xffffffff; },
		    [](const State &, Outcome &o) { o.after.xer = 0xfff3ffff; }},
		{"mfctr", 0x7c6902a6, none, [](const State &b, Outcome &o) { o.after.r[3] = b.ctr; }},
		{"mtctr", 0x7c6903a6, none, [](const State &b, Outcome &o) { o.after.ctr = b.r[3]; }},
		{"mflr", 0x7c6802a6, none, [](const State &b, Outcome &o) { o.after.r[3] = b.lr; }},
		{"mtlr", 0x7c6803a6, none, [](const State &b, Outcome &o) { o.after.lr = b.r[3]; }},
		{"lbz-data-window", 0x88640123, [](State &s) { s.r[4] = 0x30001000; },
		    [](const State &, Outcome &o) { o.after.r[3] = sample_byte(0x30001123); }},
		{"lbz-last-byte-of-window", 0x886400ff, [](State &s) { s.r[4] = 0x3000ff00; },
		    [](const State &, Outcome &o) { o.after.r[3] = sample_byte(0x3000ffff); }},
		{"lbzx-data-window", 0x7c6428ae, [](State &s) { s.r[4] = 0x30000000, s.r[5] = 0x7; },
		    [](const State &, Outcome &o) { o.after.r[3] = sample_byte(0x30000007); }},
		{"lbz-past-window-faults", 0x88640000, [](State &s) { s.r[4] = 0x30010000; },
		    faults("SIGSEGV")},
		// rA = 0 is no register: the displacement alone, on either side of
		// 0, whatever r0 holds; each end of the two windows there.
		{"lbz-ra-0-is-0", 0x88601234, [](State &s) { s.r[0] = 0x30001000; },
		    [](const State &, Outcome &o) { o.after.r[3] = sample_byte(0x1234); }},
		{"lbz-ra-0-low-window", 0x88601000, none,
		    [](const State &, Outcome &o) { o.after.r[3] = sample_byte(0x1000); }},
		{"lbz-ra-0-low-window", 0x88607fff, none,
		    [](const State &, Outcome &o) { o.after.r[3] = sample_byte(0x7fff); }},
		{"lbz-ra-0-high-window", 0x88608000, none,
		    [](const State &, Outcome &o) { o.after.r[3] = sample_byte(0xffff8000); }},
		{"lbz-ra-0-high-window", 0x8860efff, none,
		    [](const State &, Outcome &o) { o.after.r[3] = sample_byte(0xffffefff); }},
		{"lbzx-ra-equals-rb", 0x7c6420ae, [](State &s) { s.r[4] = 0x18000800; },
		    [](const State &, Outcome &o) { o.after.r[3] = sample_byte(0x30001000); }},
		{"illegal-faults", 0x00000000, none, faults("SIGILL")},
		{"trap-at-pc-faults", 0x7fe00008, none, faults("SIGTRAP")},
		{"b-forward", 0x48000008, none, [](const State &, Outcome &o) { goes_to(o, SAMPLE_PC + 8); }},
		{"b-window-start", 0x4bff8000, none,
		    [](const State &, Outcome &o) { goes_to(o, 0x20000000); }},
		{"b-window-end", 0x48007ffc, none,
		    [](const State &, Outcome &o) { goes_to(o, 0x2000fffc); }},
		{"bl", 0x48000101, none, [](const State &, Outcome &o) {
			 o.after.lr = SAMPLE_PC + 4;
			 goes_to(o, SAMPLE_PC + 0x100);
		 }},
		{"b-out-of-window", 0x48100000, none,
		    [](const State &, Outcome &o) { goes_to(o, SAMPLE_PC + 0x100000); }},
		{"blr", 0x4e800020, [](State &s) { s.lr = 0x2000abcf; },
		    [](const State &, Outcome &o) { goes_to(o, 0x2000abcc); }},
		{"bctr", 0x4e800420, [](State &s) { s.ctr = 0x20000004; },
		    [](const State &, Outcome &o) { goes_to(o, 0x20000004); }},
		{"bctr-to-data-window", 0x4e800420, [](State &s) { s.ctr = 0x30000000; },
		    [](const State &, Outcome &o) { goes_to(o, 0x30000000); }},
		{"bdnz", 0x42000008, none, [](const State &b, Outcome &o) {
			 o.after.ctr = b.ctr - 1;
			 goes_to(o, o.after.ctr ? SAMPLE_PC + 8 : SAMPLE_PC + 4);
		 }},
		{"bdnz-from-1", 0x42000008, [](State &s) { s.ctr = 1; },
		    [](const State &, Outcome &o) { o.after.ctr = 0; }},
		{"b-self-skipped", 0x48000000, none, skipped("self")},
		{"blr-self-skipped", 0x4e800020, [](State &s) { s.lr = SAMPLE_PC | 3; }, skipped("self")},
		{"sc-skipped", 0x44000002, none, skipped("sc")},
		{"vsx-skipped", 0xf3471a90, none, skipped("vsx")},
		{"bctr-into-runner-skipped", 0x4e800420, [](State &s) { s.ctr = 0x10000100; },
		    skipped("target")},
		// r1 left inside the runner's signal stack, low, high and at its base.
		{"r1-on-signal-stack", 0x60000000, [](State &s) { s.r[1] = 0x2ff00010; }, nothing},
		{"r1-on-signal-stack", 0x60000000, [](State &s) { s.r[1] = 0x2ff0fff0; }, nothing},
		{"r1-on-signal-stack", 0x3c202ff0, none,   // lis r1,0x2ff0
		    [](const State &, Outcome &o) { o.after.r[1] = 0x2ff00000; }},
	};
	// Every GPR in and out: r(n+1) = rn, around the ring.
	for (int n = 0; n < 32; n++) {
		int d = (n + 1) % 32;
		c.push_back({"mr-every-gpr", mr(d, n), none,
		    [n, d](const State &b, Outcome &o) { o.after.r[d] = b.r[n]; }});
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
			l.want.nia = hex(SAMPLE_PC + 4);
			c.effect(l.before, l.want);
			if (l.want.nia.compare(0, 5, "fault") == 0 || l.want.nia.compare(0, 4, "skip") == 0)
				l.want.after = l.before;   // nothing changes on a fault, nothing runs on a skip
			all.push_back(l);
		}
	return all;
}

std::vector<uint32_t> fields(const State &s)
{
	std::vector<uint32_t> v(s.r, s.r + 32);
	v.insert(v.end(), {s.cr, s.xer, s.ctr, s.lr});
	return v;
}

std::string field_name(size_t i)
{
	static const char *named[] = {"cr", "xer", "ctr", "lr"};
	return i < 32 ? "r" + std::to_string(i) : named[i - 32];
}

std::string words(const State &s)
{
	std::string t;
	for (uint32_t v : fields(s))
		t += " " + hex(v);
	return t;
}

// The line the runner is given for L, and must echo at the head of its own.
std::string input(const Line &l)
{
	return l.name + " " + hex(l.insn) + " " + hex(SAMPLE_PC) + words(l.before);
}

// Why the runner's line is not what the case predicts, or "".
std::string judge(const Line &l, const std::string &got)
{
	std::istringstream in(got);
	std::vector<std::string> f;
	for (std::string w; in >> w;)
		f.push_back(w);
	if (f.size() != 76)
		return std::to_string(f.size()) + " fields, want 76: " + got;
	std::string echo = f[0];
	for (size_t i = 1; i < 39; i++)
		echo += " " + f[i];
	if (echo != input(l))
		return "the line does not echo its input: " + got;
	std::vector<uint32_t> want = fields(l.want.after);
	for (size_t i = 0; i < want.size(); i++) {
		std::string w = hex(want[i]);
		if (f[39 + i] != w)
			return field_name(i) + " is " + f[39 + i] + ", want " + w;
	}
	if (f[75] != l.want.nia)
		return "NIA is " + f[75] + ", want " + l.want.nia;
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
	std::map<std::string, std::string> failure;   // the first per case
	for (const Line &l : lines()) {
		if (!failure.count(l.name))
			order.push_back(l.name), failure[l.name] = "";
		std::string got, why;
		if (!std::getline(out, got))
			why = "no line from the runner";
		else
			why = judge(l, got);
		if (!why.empty() && failure[l.name].empty())
			failure[l.name] = "from " + l.state + " state, " + hex(l.insn) + ": " + why;
	}
	for (const std::string &name : order) {
		if (failure[name].empty())
			std::cout << "pass " << name << "\n";
		else
			std::cout << "fail " << name << ": " << failure[name] << "\n";
	}
	std::string extra;
	std::cout << (std::getline(out, extra) ? "fail" : "pass")
		  << " no-lines-beyond-the-cases" << (extra.empty() ? "" : ": " + extra) << "\n";
	return 0;
}

}  // namespace

int main(int argc, char **argv)
{
	std::string mode = argc > 1 ? argv[1] : "";
	if (mode == "cases" && argc == 2) {
		for (const Line &l : lines())
			std::cout << input(l) << "\n";
		return 0;
	}
	if (mode == "verify" && argc == 3)
		return verify(argv[2]);
	std::cerr << "usage: semantics-check cases | semantics-check verify RUNNER-OUTPUT\n";
	return 2;
}
