/* SPDX-License-Identifier: MIT */
// The instruction semantics against the target: random states out, the
// target runner's before/after states back in, compared bit for bit.
#include "compare.h"

#include "decode.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace {

const char *const FIELD[36] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11",
	"r12", "r13", "r14", "r15", "r16", "r17", "r18", "r19", "r20", "r21", "r22", "r23", "r24", "r25",
	"r26", "r27", "r28", "r29", "r30", "r31", "cr", "xer", "ctr", "lr"};

// Values where arithmetic, comparisons and carries change their minds.
uint32_t
edgy(std::mt19937 &g)
{
	static const uint32_t edge[] = {0, 1, 2, 3, 0x7fffffff, 0x80000000, 0x80000001, 0xffffffff,
		0xfffffffe, 0xfffffffd, 0x7ffffffe, 0x0000ffff, 0x00008000, 0xffff8000, 0x00010000};
	switch (g() % 4) {
	case 0: return edge[g() % (sizeof edge / sizeof edge[0])];
	case 1: return g() % 64;
	case 2: return uint32_t(-int32_t(g() % 64));
	default: return g();
	}
}

struct Fixed : Memory {
	bool outside = false;
	z3::expr load(State &, const z3::expr &addr, unsigned width) override
	{
		uint32_t a = uint32_t(addr.simplify().get_numeral_uint64());
		uint32_t v = 0;
		for (unsigned j = 0; j < width; j++) {
			if (!in_data_windows(a + j))
				outside = true;
			v = v << 8 | sample_byte(a + j);
		}
		return addr.ctx().bv_val(v, 8 * width);
	}
};

std::string
hex8(uint32_t x)
{
	char b[12];
	std::snprintf(b, sizeof b, "%08x", x);
	return b;
}

bool
parse_hex(const std::string &s, uint32_t &x)
{
	if (s.empty() || s.size() > 8 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
		return false;
	x = uint32_t(std::stoul(s, nullptr, 16));
	return true;
}

// The first difference between the semantics of TABLE and one line of the
// runner, or "" when there is none; then SHOWN, the special cases it shows.
std::string
differs(z3::context &c, const std::vector<Form> &table, const std::string &form,
	const std::vector<std::string> &f, std::vector<std::string> &shown)
{
	uint32_t word, pc, before[36], after[36], nia;
	if (f.size() != 76)
		return "has " + std::to_string(f.size()) + " fields, not 76";
	if (!parse_hex(f[1], word) || !parse_hex(f[2], pc))
		return "INSN or PC is not hex";
	for (unsigned i = 0; i < 36; i++)
		if (!parse_hex(f[3 + i], before[i]) || !parse_hex(f[39 + i], after[i]))
			return "state field " + std::string(FIELD[i]) + " is not hex";
	if (!parse_hex(f[75], nia))
		return "the target did not go on normally: " + f[75];
	Insn in = decode_word(word, pc);
	if (!in.form || in.form->name != form)
		return "the word decodes as " + std::string(in.form ? in.form->name : "nothing known");
	const Form *model = nullptr;
	for (const Form &x : table)
		if (form == x.name)
			model = &x;
	if (!model || !model->run)
		return "the form has no semantics here";
	State st = fresh_state(c, "");
	for (unsigned i = 0; i < 32; i++)
		st.r(i) = c.bv_val(before[i], 32);
	st.set_cr(c.bv_val(before[32], 32));
	st.v[XER] = c.bv_val(before[33], 32);
	st.v[CTR] = c.bv_val(before[34], 32);
	st.v[LR] = c.bv_val(before[35], 32);
	st.v[NLOADS] = c.bv_val(0, 32);
	Fixed mem;
	std::vector<Next> next = model->run(c, word, pc, st, mem);
	if (mem.outside)
		return "the sample loads outside the data windows";
	z3::expr mine[36] = {st.r(0), st.r(1), st.r(2), st.r(3), st.r(4), st.r(5), st.r(6), st.r(7), st.r(8),
		st.r(9), st.r(10), st.r(11), st.r(12), st.r(13), st.r(14), st.r(15), st.r(16), st.r(17), st.r(18),
		st.r(19), st.r(20), st.r(21), st.r(22), st.r(23), st.r(24), st.r(25), st.r(26), st.r(27), st.r(28),
		st.r(29), st.r(30), st.r(31), st.cr(), st.v[XER], st.v[CTR], st.v[LR]};
	for (unsigned i = 0; i < 36; i++) {
		z3::expr v = mine[i].simplify();
		if (!v.is_numeral())
			return std::string(FIELD[i]) + " is not a number";
		uint32_t m = uint32_t(v.get_numeral_uint64());
		if (m != after[i])
			return std::string(FIELD[i]) + " " + hex8(after[i]) + " on the target, " + hex8(m) + " here";
	}
	for (const Next &n : next)
		if (n.cond.simplify().is_true()) {
			uint32_t m = uint32_t(n.target.simplify().get_numeral_uint64());
			if (m != nia)
				return "next address " + hex8(nia) + " on the target, " + hex8(m) + " here";
			shown = cases_shown(*in.form, word, before);
			return "";
		}
	return "no successor holds";
}

} // namespace

void
print_samples(unsigned n, unsigned seed, std::ostream &out)
{
	std::mt19937 g(seed);
	uint32_t regs[36];
	auto draw = [&](const Form &f) {
		for (unsigned j = 0; j < 32; j++)
			regs[j] = edgy(g);
		regs[32] = g();
		regs[33] = (g() & 7) << 29;
		regs[34] = edgy(g);
		regs[35] = edgy(g);
		return f.sample(g, regs);
	};
	auto print = [&](const Form &f, uint32_t word) {
		out << f.name << ' ' << hex8(word) << ' ' << hex8(SAMPLE_PC);
		for (uint32_t r : regs)
			out << ' ' << hex8(r);
		out << '\n';
	};
	for (const Form &f : forms()) {
		if (!f.run || !f.sample)
			continue;
		// First a sample of each special case, the first draw that shows
		// it; then random ones.  A case never drawn is missed by compare.
		unsigned i = 0;
		for (const std::string &want : sample_cases(f))
			for (unsigned tries = 0; tries < 4096 && i < n; tries++) {
				uint32_t word = draw(f);
				std::vector<std::string> shown = cases_shown(f, word, regs);
				if (std::find(shown.begin(), shown.end(), want) != shown.end()) {
					print(f, word);
					i++;
					break;
				}
			}
		for (; i < n; i++)
			print(f, draw(f));
	}
}

int
compare(const std::string &results, const std::string &trusted_out, std::ostream &out,
	const std::vector<Form> &table)
{
	std::ifstream in(results);
	if (!in) {
		out << "fail semantics: cannot read " << results << '\n';
		return 1;
	}
	std::map<std::string, unsigned> states;
	std::map<std::string, std::string> first;
	std::map<std::string, std::set<std::string>> shown;
	z3::context c; // one for every line: making one costs more than a line
	std::string line;
	while (std::getline(in, line)) {
		std::istringstream ss(line);
		std::vector<std::string> f;
		for (std::string w; ss >> w;)
			f.push_back(w);
		if (f.empty())
			continue;
		const Form *form = form_named(f[0]);
		if (!form || !form->run) {
			first.emplace("?", "unknown form in: " + line);
			continue;
		}
		// The runner names what it would not run: not a difference, not a state.
		if (f.size() == 76 && f[75].rfind("skip-", 0) == 0)
			continue;
		std::vector<std::string> cases;
		std::string d = differs(c, table, f[0], f, cases);
		if (d.empty()) {
			states[f[0]]++;
			shown[f[0]].insert(cases.begin(), cases.end());
		} else
			first.emplace(f[0], d + ", in: " + line);
	}
	std::ofstream t(trusted_out + ".tmp");
	int bad = 0;
	for (const Form &f : forms()) {
		if (!f.run)
			continue;
		std::string name = f.name;
		std::vector<std::string> missed;
		for (const std::string &k : sample_cases(f))
			if (!shown[name].count(k))
				missed.push_back(k);
		if (first.count(name)) {
			out << "fail semantics " << name << ": " << first[name] << '\n';
			bad = 1;
		} else if (!states[name]) {
			out << "fail semantics " << name << ": no state compared\n";
			bad = 1;
		} else if (!missed.empty()) {
			out << "fail semantics " << name << ": no state compared with " << missed[0];
			if (missed.size() > 1)
				out << ", nor " << missed.size() - 1 << " other cases";
			out << '\n';
			bad = 1;
		} else {
			out << "pass semantics " << name << ": " << states[name] << " states\n";
			t << name << '\n';
		}
	}
	if (first.count("?")) {
		out << "fail semantics: " << first["?"] << '\n';
		bad = 1;
	}
	t.close();
	// Written whole, then renamed, so that a run cut short leaves no list.
	if (!t || std::rename((trusted_out + ".tmp").c_str(), trusted_out.c_str()) != 0) {
		out << "fail semantics: cannot write " << trusted_out << '\n';
		return 1;
	}
	return bad;
}
