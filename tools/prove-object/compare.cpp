/* SPDX-License-Identifier: MIT */
// The instruction semantics against the target: random states out, the
// target runner's before/after states back in, compared bit for bit.
#include "compare.h"

#include "decode.h"
#include "regs.h"
#include "windows.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>

namespace {

// The samples of a form of another CPU that the default CPU is given, to
// see it refuse them.
const unsigned REFUSALS = 4;

// Values where arithmetic, comparisons and carries change their minds.
uint32_t edgy(std::mt19937 &g)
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

// The runner's memory as the semantics see it: the bytes each window holds
// before the instruction, and nothing known elsewhere (a sample that reaches
// there is refused after the step, from its accesses).
uint8_t window_byte(uint32_t x) { return in_store_windows(x) ? store_byte(x) : sample_byte(x); }
z3::expr window_term(const z3::expr &addr)
{
	uint32_t x;
	try {
		x = uint32_t(value_of(addr));
	} catch (const std::runtime_error &e) {
		throw std::runtime_error(std::string("a sample's address is ") + e.what());
	}
	return addr.ctx().bv_val(window_byte(x), 8);
}
Num window_num(const Num &addr) { return Num(window_byte(uint32_t(addr.v)), 8); }

uint32_t number(const z3::expr &e) { return uint32_t(value_of(e)); }

// What the store windows hold after the stores of ACC, as the runner prints
// it (regs.h): each window with a changed byte, from the first changed
// byte to the last.
std::string stored(const std::vector<Access> &acc)
{
	std::map<uint32_t, uint8_t> mem;
	for (const Access &x : acc)
		if (x.store)
			for (unsigned j = 0; j < x.width; j++)
				mem[number(x.addr) + j] = uint8_t(number(x.value) >> 8 * (x.width - 1 - j));
	std::string out;
	for (const Window &w : STORE_WINDOWS) {
		uint32_t lo = 0, hi = 0;
		bool any = false;
		for (auto [a, v] : mem)
			if (a >= w.start && a < w.end && v != store_byte(a)) {
				if (!any)
					lo = a;
				hi = a;
				any = true;
			}
		if (!any)
			continue;
		out += (out.empty() ? "" : ",") + hex8(lo) + "=";
		for (uint32_t a = lo; a <= hi; a++) {
			append_hex(out, mem.count(a) ? mem[a] : store_byte(a), 2);
		}
	}
	return out.empty() ? "-" : out;
}

// Where the semantics on numbers, N, say otherwise than on terms, T, run
// from the same state, whose registers after are TERMS: "" when they
// agree.  The runs on numbers trust a form as far as its terms are
// trusted, and so as far as this holds.
std::string drifts(const Step &t, const Regs &terms, const StepOf<Num> &n)
{
	auto says = [](const std::string &what, uint64_t num, uint64_t term, unsigned bits) {
		return "its semantics on numbers give " + what + " " + hex_digits(uint32_t(num), bits / 4) +
			", on terms " + hex_digits(uint32_t(term), bits / 4);
	};
	for (unsigned i = 0; i < NREGS; i++)
		if (n.state[i].v != terms[i])
			return says(reg_name(i), n.state[i].v, terms[i], reg_bits(i));
	if (n.accesses.size() != t.accesses.size())
		return says("a count of accesses", n.accesses.size(), t.accesses.size(), 32);
	for (size_t k = 0; k < t.accesses.size(); k++) {
		const AccessOf<Num> &a = n.accesses[k];
		const Access &b = t.accesses[k];
		std::string which = "access " + std::to_string(k + 1) + "'s ";
		if (a.store != b.store)
			return says(which + "store flag", a.store, b.store, 4);
		if (a.width != b.width)
			return says(which + "width", a.width, b.width, 4);
		if (a.addr.v != value_of(b.addr))
			return says(which + "address", a.addr.v, value_of(b.addr), 32);
		if (a.value.v != value_of(b.value))
			return says(which + "value", a.value.v, value_of(b.value), 8 * b.width);
	}
	if (n.next.size() != t.next.size())
		return says("a count of successors", n.next.size(), t.next.size(), 32);
	for (size_t k = 0; k < t.next.size(); k++) {
		std::string which = "successor " + std::to_string(k + 1) + "'s ";
		if (n.next[k].cond != holds(t.next[k].cond))
			return says(which + "condition", n.next[k].cond, holds(t.next[k].cond), 4);
		if (n.next[k].target.v != value_of(t.next[k].target))
			return says(which + "target", n.next[k].target.v, value_of(t.next[k].target), 32);
	}
	return "";
}

// Where the record of F, which the proof reads, says otherwise than what
// its semantics did in S, from the state BEFORE to AFTER: "" when they
// agree.  The
// semantics are held to the target by value, and the record to them here,
// on the same states, so that a record drifting from its semantics fails
// its form as a wrong value does.
std::string record_differs(
	const Form &f, uint32_t w, uint32_t pc, const Regs &before, const Regs &after, const Step &s)
{
	auto says = [&](const std::string &what) {
		return "the record says " + what + ", its semantics do not";
	};
	bool mem = f.kind == Kind::Load || f.kind == Kind::Store;
	if (!mem && (f.width || f.indexed || f.update))
		return says("a width, an index or an update of a form that neither loads nor stores");
	for (const Access &x : s.accesses) {
		if (!mem || x.store != (f.kind == Kind::Store))
			return says(!mem          ? "it neither loads nor stores"
					: x.store ? "it only loads"
						  : "it only stores");
		if (x.width != f.width)
			return says(std::to_string(f.width) + " bytes an access");
	}
	if (mem) {
		if (s.accesses.empty())
			return says(f.kind == Kind::Load ? "it loads" : "it stores");
		unsigned ra = f.field(Field::RA, w), rt = f.field(Field::RT, w);
		uint32_t addr = number(s.accesses[0].addr);
		uint32_t base = addr -
			(f.indexed ? before.r(f.field(Field::RB, w))
				   : uint32_t(int16_t(f.field(Field::D, w))));
		if (base != before.r(ra) && !(ra == 0 && base == 0))
			return says(f.indexed ? "it is addressed by rA + rB" : "it is addressed by rA + D");
		if (f.update && after.r(ra) != addr)
			return says("it writes its address to rA");
		if (!f.update && (f.kind == Kind::Store || ra != rt) && after.r(ra) != before.r(ra))
			return says("it leaves rA");
	}
	bool branches = f.kind == Kind::Branch || f.kind == Kind::Call;
	if (!branches && (s.next.size() != 1 || !holds(s.next[0].cond) || number(s.next[0].target) != pc + 4))
		return says("it goes on to the next word");
	if (branches) {
		uint32_t to = f.via == LR  ? before[LR] & ~3u
			: f.via == CTR     ? before[CTR] & ~3u
			: f.has(Field::LI) ? pc + uint32_t(int32_t(f.field(Field::LI, w) << 8) >> 6)
					   : pc + uint32_t(int32_t(f.field(Field::BD, w) << 18) >> 16);
		if (s.next.empty() || number(s.next[0].target) != to)
			return says(f.via == LR        ? "it branches through LR"
					: f.via == CTR ? "it branches through CTR"
						       : "it branches to an offset from itself");
	}
	if (f.links                                 ? after[LR] != pc + 4
			: f.kind == Kind::MoveToSpr ? after[LR] != before.r(f.field(Field::RS, w))
						    : after[LR] != before[LR])
		return says(f.links                         ? "it sets LR to the next word"
				: f.kind == Kind::MoveToSpr ? "it moves rS to LR"
							    : "it leaves LR");
	if ((f.kind == Kind::Call) != f.links)
		return says(f.links ? "it links without being a call" : "it is a call without linking");
	if (f.op == Op::AddImmediate) {
		unsigned ra = f.field(Field::RA, w);
		uint32_t base = after.r(f.field(Field::RT, w)) - uint32_t(int16_t(f.field(Field::SI, w)));
		if (base != before.r(ra) && !(ra == 0 && base == 0))
			return says("it adds SI to rA");
	}
	if (f.op == Op::CompareImmediate) {
		uint32_t imm =
			f.has(Field::SI) ? uint32_t(int16_t(f.field(Field::SI, w))) : f.field(Field::UI, w);
		bool eq = after[CR0 + f.field(Field::BF, w)] >> 1 & 1;
		if (eq != (before.r(f.field(Field::RA, w)) == imm))
			return says("it compares rA with its immediate");
	}
	return "";
}

// The first difference between the semantics of TABLE and one line of the
// runner, or "" when there is none; then SHOWN, the special cases it shows.
std::string differs(
	z3::context &c, const std::vector<Form> &table, const RunnerLine &l, std::vector<std::string> &shown)
{
	uint32_t nia;
	if (!parse_hex8(l.nia, nia))
		return "the target did not go on normally: " + l.nia;
	Insn in = decode_word(l.insn, l.pc);
	if (!in.form || l.form != in.form->name)
		return "the word decodes as " + std::string(in.form ? in.form->name : "nothing known");
	// The same record in TABLE, which lists the forms in the same order.
	const Form *model = &table.at(size_t(in.form - forms().data()));
	if (!model || !model->run)
		return "the form has no semantics here";
	Step s = step(*model, l.insn, l.pc, State(numerals(c, l.before), Memory{{}, window_term}));
	Regs mine = numbers(s.state);
	if (std::string d = drifts(
		    s, mine, step(*model, l.insn, l.pc, StateOf<Num>(nums(l.before), {{}, window_num})));
		!d.empty())
		return d;
	for (const Access &x : s.accesses)
		for (unsigned j = 0; j < x.width; j++)
			if (!(x.store ? in_store_windows(number(x.addr) + j)
				      : in_data_windows(number(x.addr) + j)))
				return std::string("the sample ") +
					(x.store ? "stores outside the store" : "loads outside the data") +
					" windows";
	for (unsigned i = 0; i < NREGS; i++)
		if (mine[i] != l.after[i])
			return reg_name(i) + " " + hex_digits(l.after[i], reg_bits(i) / 4) +
				" on the target, " + hex_digits(mine[i], reg_bits(i) / 4) + " here";
	std::string mem = stored(s.accesses);
	if (mem != l.stored)
		return "the store windows hold " + l.stored + " on the target, " + mem + " here";
	for (const Next &n : s.next)
		if (holds(n.cond)) {
			uint32_t m = number(n.target);
			if (m != nia)
				return "next address " + hex8(nia) + " on the target, " + hex8(m) + " here";
			if (std::string r = record_differs(*model, l.insn, l.pc, l.before, mine, s);
				!r.empty())
				return r;
			shown = cases_shown(*in.form, l.insn, l.before);
			return "";
		}
	return "no successor holds";
}

} // namespace

void print_samples(unsigned n, unsigned seed, const std::string &cpu, std::ostream &out)
{
	std::mt19937 g(seed);
	Regs regs;
	auto draw = [&](const Form &f) {
		for (unsigned j = 0; j < 32; j++)
			regs.r(j) = edgy(g);
		regs.set_cr(g());
		regs[XER] = (g() & 7) << 29;
		regs[CTR] = edgy(g);
		regs[LR] = edgy(g);
		return f.sample(f, g, regs);
	};
	auto print = [&](const Form &f, uint32_t word) {
		RunnerLine l;
		l.form = std::string(f.name) +
			(f.cpu ? std::string("@") + (cpu.empty() ? "default" : cpu) : "");
		l.insn = word;
		l.pc = SAMPLE_PC;
		l.before = regs;
		out << l.input() << '\n';
	};
	for (const Form &f : forms()) {
		if (!f.run || !f.sample)
			continue;
		// The default CPU runs every form but those of another CPU, and
		// a few of those, which it must refuse.
		if (cpu.empty() && f.cpu) {
			for (unsigned i = 0; i < REFUSALS; i++)
				print(f, draw(f));
			continue;
		}
		if (cpu != (f.cpu ? f.cpu : ""))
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

int compare(const std::string &results, const std::string &trusted_out, std::ostream &out,
	const std::vector<Form> &table)
{
	std::ifstream in(results);
	if (!in) {
		out << "fail semantics: cannot read " << results << '\n';
		return 1;
	}
	std::map<std::string, unsigned> states, refused;
	std::map<std::string, std::string> first;
	std::map<std::string, std::set<std::string>> shown;
	z3::context c; // one for every line: making one costs more than a line
	std::string line;
	while (std::getline(in, line)) {
		std::vector<std::string> f = RunnerLine::words(line);
		if (f.empty())
			continue;
		// FORM@CPU: the line of a form of another CPU, and the CPU it ran
		// under, "default" for qemu-ppc's own.
		std::string name = f[0], cpu;
		if (size_t at = name.find('@'); at != std::string::npos) {
			cpu = name.substr(at + 1);
			name.erase(at);
		}
		const Form *form = form_named(name);
		if (!form || !form->run) {
			first.emplace("?", "unknown form in: " + line);
			continue;
		}
		RunnerLine l;
		std::string d = l.parse(f, true);
		l.form = name;
		if (d.empty() && form->cpu && cpu == "default") {
			if (l.nia == "fault-SIGILL")
				refused[name]++;
			else
				first.emplace(name,
					"qemu-ppc's default CPU runs it too (" + l.nia + "), in: " + line);
			continue;
		}
		auto under = [](const std::string &x) {
			return x.empty() ? std::string("the default CPU") : "-cpu " + x;
		};
		if (d.empty() && cpu != (form->cpu ? form->cpu : ""))
			d = cpu == "default"
				? std::string("a state the default CPU must refuse, of a form it has")
				: "run under " + under(cpu) + ", not " + under(form->cpu ? form->cpu : "");
		// The runner names what it would not run: not a difference, not a state.
		if (d.empty() && l.nia.rfind("skip-", 0) == 0)
			continue;
		std::vector<std::string> cases;
		if (d.empty())
			d = differs(c, table, l, cases);
		if (d.empty()) {
			states[name]++;
			shown[name].insert(cases.begin(), cases.end());
		} else
			first.emplace(name, d + ", in: " + line);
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
		} else if (f.cpu && !refused[name]) {
			out << "fail semantics " << name
			    << ": not seen refused by qemu-ppc's default CPU, so " << f.cpu
			    << " is no needed choice\n";
			bad = 1;
		} else if (!missed.empty()) {
			out << "fail semantics " << name << ": no state compared with " << missed[0];
			if (missed.size() > 1)
				out << ", nor " << missed.size() - 1 << " other cases";
			out << '\n';
			bad = 1;
		} else {
			out << "pass semantics " << name << ": " << states[name] << " states";
			if (f.cpu)
				out << " under " << f.cpu << ", refused by the default CPU";
			out << '\n';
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
