/* SPDX-License-Identifier: MIT */
// semantics-flaws: the comparison with the target, run on a copy of the
// form table with one flaw put in each of a few named forms, on purpose.
// Each flaw must fail its form, and only its form, for the reason it
// should: so the states compared are the ones that matter, and the records
// the proof reads are held to the semantics.  A test program: the shipped
// prover has the true table alone.
//
//   semantics-flaws FLAW RESULTS FORMS
//
// FLAW is one of the sets below; RESULTS and FORMS are as prove-object's
// --compare takes them.
//
//   semantics-flaws lines EDIT RESULTS OUT
//
// writes RESULTS to OUT with one flaw put in the target's lines instead,
// for prove-object --compare to read: each line read and written through
// RunnerLine, so that a register is named, not counted as a column.
// EDIT is one of the edits below.
#include "compare.h"

#include "regs.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace {

using z3::expr;
using Nexts = std::vector<Next>;

// The true form of W.
const Form &truth(uint32_t w)
{
	for (const Form &f : forms())
		if (f.run && (w & f.mask) == f.match && f.valid(w))
			return f;
	throw std::logic_error("no form has the word");
}

Nexts run_true(z3::context &c, uint32_t w, uint32_t pc, State &st, std::vector<Access> &acc)
{
	return truth(w).run(c, w, pc, st, acc);
}

// W run with the register field at LSB naming another register, one W
// does not name, that holds VALUE; that register then kept as it was.
Nexts run_with(z3::context &c, uint32_t w, unsigned lsb, const expr &value, uint32_t pc, State &st,
	std::vector<Access> &acc)
{
	unsigned k = 1;
	while (k == (w >> 21 & 31) || k == (w >> 16 & 31) || k == (w >> 11 & 31))
		k++;
	expr kept = st.r(k);
	st.r(k) = value;
	Nexts next = run_true(c, (w & ~(31u << lsb)) | k << lsb, pc, st, acc);
	st.r(k) = kept;
	return next;
}

// rA = 0 read as r0, not as the literal 0.
Nexts ra0_as_r0(z3::context &c, uint32_t w, uint32_t pc, State &st, std::vector<Access> &acc)
{
	if (truth(w).field(Field::RA, w))
		return run_true(c, w, pc, st, acc);
	return run_with(c, w, 16, st.r(0), pc, st, acc);
}

// stwu writes back its address + 4.
Nexts stwu_plus_4(z3::context &c, uint32_t w, uint32_t pc, State &st, std::vector<Access> &acc)
{
	Nexts next = run_true(c, w, pc, st, acc);
	unsigned ra = truth(w).field(Field::RA, w);
	st.r(ra) = (st.r(ra) + 4).simplify();
	return next;
}

// sth stores three bytes of rS.
Nexts sth_3_bytes(z3::context &c, uint32_t w, uint32_t pc, State &st, std::vector<Access> &acc)
{
	Nexts next = run_true(c, w, pc, st, acc);
	expr addr = acc.back().addr, value = st.r(truth(w).field(Field::RS, w)).extract(23, 0).simplify();
	acc.back() = {true, addr, 3, value};
	st.mem.stores.erase(st.mem.stores.end() - 2, st.mem.stores.end());
	for (unsigned j = 0; j < 3; j++)
		st.mem.stores.push_back(
			{(addr + int(j)).simplify(), value.extract(23 - 8 * j, 16 - 8 * j).simplify()});
	return next;
}

// isel picks rB when its CR bit is set: the bit read flipped.
Nexts isel_swapped(z3::context &c, uint32_t w, uint32_t pc, State &st, std::vector<Access> &acc)
{
	std::vector<expr> cr(st.begin() + CR0, st.begin() + CR0 + 8);
	unsigned bc = truth(w).field(Field::BC, w);
	st[CR0 + bc / 4] = (st[CR0 + bc / 4] ^ c.bv_val(8 >> bc % 4, 4)).simplify();
	Nexts next = run_true(c, w, pc, st, acc);
	std::copy(cr.begin(), cr.end(), st.begin() + CR0);
	return next;
}

// addze leaves CA as it was.
Nexts addze_keeps_ca(z3::context &c, uint32_t w, uint32_t pc, State &st, std::vector<Access> &acc)
{
	expr xer = st[XER];
	Nexts next = run_true(c, w, pc, st, acc);
	st[XER] = xer;
	return next;
}

// cntlzw counts 31 zeros in 0.
Nexts cntlzw_31(z3::context &c, uint32_t w, uint32_t pc, State &st, std::vector<Access> &acc)
{
	const Form &f = truth(w);
	expr s = st.r(f.field(Field::RS, w));
	Nexts next = run_true(c, w, pc, st, acc);
	unsigned ra = f.field(Field::RA, w);
	st.r(ra) = z3::ite(s == 0, c.bv_val(31, 32), st.r(ra)).simplify();
	return next;
}

// srw and slw shift by five bits of rB, not six.
Nexts shift_by_5_bits(z3::context &c, uint32_t w, uint32_t pc, State &st, std::vector<Access> &acc)
{
	return run_with(c, w, 11, (st.r(truth(w).field(Field::RB, w)) & 31).simplify(), pc, st, acc);
}

// mulli takes SI unsigned.
Nexts mulli_unsigned(z3::context &c, uint32_t w, uint32_t pc, State &st, std::vector<Access> &acc)
{
	const Form &f = truth(w);
	expr a = st.r(f.field(Field::RA, w));
	Nexts next = run_true(c, w, pc, st, acc);
	st.r(f.field(Field::RT, w)) = (a * c.bv_val(f.field(Field::SI, w), 32)).simplify();
	return next;
}

// mfcr reads CR0 as 0.
Nexts mfcr_no_cr0(z3::context &c, uint32_t w, uint32_t pc, State &st, std::vector<Access> &acc)
{
	Nexts next = run_true(c, w, pc, st, acc);
	expr &rt = st.r(truth(w).field(Field::RT, w));
	rt = (rt & c.bv_val(0x0fffffff, 32)).simplify();
	return next;
}

// lmw and stmw stop before r31.
Nexts lmw_short(z3::context &c, uint32_t w, uint32_t pc, State &st, std::vector<Access> &acc)
{
	expr r31 = st.r(31);
	Nexts next = run_true(c, w, pc, st, acc);
	st.r(31) = r31;
	acc.pop_back();
	return next;
}
Nexts stmw_short(z3::context &c, uint32_t w, uint32_t pc, State &st, std::vector<Access> &acc)
{
	Nexts next = run_true(c, w, pc, st, acc);
	acc.pop_back();
	st.mem.stores.erase(st.mem.stores.end() - 4, st.mem.stores.end());
	return next;
}

// A flaw: the form it is put in, and what it changes of the form's record.
struct Flaw {
	const char *form;
	void (*put)(Form &);
};

template <Run R> void runs(Form &f) { f.run = R; }

const struct {
	const char *name;
	std::vector<Flaw> flaws;
} SETS[] = {
	{"ra0-as-r0",
		{{"addi", runs<ra0_as_r0>}, {"addis", runs<ra0_as_r0>}, {"lbz", runs<ra0_as_r0>},
			{"lbzx", runs<ra0_as_r0>}, {"lhz", runs<ra0_as_r0>}, {"lhzx", runs<ra0_as_r0>},
			{"lwz", runs<ra0_as_r0>}, {"lwzx", runs<ra0_as_r0>}}},
	{"bad-stores", {{"stwu", runs<stwu_plus_4>}, {"sth", runs<sth_3_bytes>}}},
	{"bad-results",
		{{"isel", runs<isel_swapped>}, {"addze", runs<addze_keeps_ca>}, {"cntlzw", runs<cntlzw_31>},
			{"srw", runs<shift_by_5_bits>}, {"slw", runs<shift_by_5_bits>},
			{"mulli", runs<mulli_unsigned>}, {"mfcr", runs<mfcr_no_cr0>},
			{"lmw", runs<lmw_short>}, {"stmw", runs<stmw_short>}}},
	// The records the proof reads, each with one fact its semantics do
	// not bear out.
	{"drifted-records",
		{{"bcctr", [](Form &f) { f.via = LR; }}, {"lwzu", [](Form &f) { f.update = false; }},
			{"lbz", [](Form &f) { f.width = 2; }}, {"lhzx", [](Form &f) { f.indexed = false; }},
			{"bl", [](Form &f) { f.links = false; }},
			{"mtlr", [](Form &f) { f.kind = Kind::Plain; }},
			{"stb", [](Form &f) { f.kind = Kind::Load; }},
			{"addi", [](Form &f) { f.op = Op::CompareImmediate; }},
			{"cmpi", [](Form &f) { f.op = Op::AddImmediate; }}}},
};

// Edits of the target's lines, each of the lines of the forms it names:
// whether the line stays, and what it becomes.  EDITED counts the lines
// changed or dropped before it.
struct Edit {
	const char *name;
	std::vector<std::string> forms;
	bool (*keep)(RunnerLine &, const Form &, const std::string &cpu, unsigned edited);
};

const Edit EDITS[] = {
	// The first addi's r0 after it, 0 made 1 and anything else 0.
	{"changed-result", {"addi"},
		[](RunnerLine &l, const Form &, const std::string &, unsigned edited) {
			if (!edited)
				l.after.r(0) = l.after.r(0) == 0 ? 1 : 0;
			return true;
		}},
	// Without lbz's states of rA = 0, nor lbzx's of rA = rB, a register
	// other than r0.
	{"no-ra0", {"lbz", "lbzx"},
		[](RunnerLine &l, const Form &f, const std::string &, unsigned) {
			unsigned ra = f.field(Field::RA, l.insn);
			return f.indexed ? ra == 0 || ra != f.field(Field::RB, l.insn) : ra != 0;
		}},
	// Without srw's states of a shift of 32 or more, nor isel's refusals
	// by the default CPU.
	{"no-refusal", {"srw", "isel"},
		[](RunnerLine &l, const Form &f, const std::string &cpu, unsigned) {
			return f.has(Field::BC) ? cpu != "default"
						: !(l.before.r(f.field(Field::RB, l.insn)) & 32);
		}},
};

int edit_lines(const Edit &e, const char *results, const char *out_path)
{
	std::ifstream in(results);
	std::ofstream out(out_path);
	if (!in || !out) {
		std::cerr << "semantics-flaws: cannot read " << results << " or write " << out_path << '\n';
		return 2;
	}
	unsigned edited = 0;
	std::string line;
	while (std::getline(in, line)) {
		// FORM@CPU, as compare() reads it; only the edit's forms are parsed.
		std::string name = line.substr(0, line.find_first_of(" \t@")), cpu;
		if (std::find(e.forms.begin(), e.forms.end(), name) == e.forms.end()) {
			out << line << '\n';
			continue;
		}
		if (size_t at = line.find('@'); at != std::string::npos && at < line.find(' '))
			cpu = line.substr(at + 1, line.find(' ') - at - 1);
		RunnerLine l;
		if (!l.parse(RunnerLine::words(line), true).empty()) {
			out << line << '\n';
			continue;
		}
		std::string before = l.output();
		bool keep = e.keep(l, *form_named(name), cpu, edited);
		bool changed = l.output() != before;
		edited += !keep || changed;
		if (keep)
			out << (changed ? l.output() : line) << '\n';
	}
	out.close();
	// An edit that found nothing to change would test nothing.
	if (!edited || !out) {
		std::cerr << "semantics-flaws: " << e.name << " changed no line of " << results << '\n';
		return 2;
	}
	return 0;
}

} // namespace

int main(int argc, char **argv)
{
	for (const Edit &e : EDITS)
		if (argc == 5 && !std::strcmp(argv[1], "lines") && !std::strcmp(argv[2], e.name))
			return edit_lines(e, argv[3], argv[4]);
	for (const auto &set : SETS)
		if (argc == 4 && !std::strcmp(argv[1], set.name)) {
			std::vector<Form> table = forms();
			for (const Flaw &x : set.flaws) {
				const Form *f = form_named(x.form);
				if (!f)
					throw std::logic_error(std::string("no form ") + x.form);
				x.put(table[size_t(f - forms().data())]);
			}
			return compare(argv[2], argv[3], std::cout, table);
		}
	std::cerr << "usage: semantics-flaws ra0-as-r0|bad-stores|bad-results|drifted-records RESULTS FORMS\n"
		  << "       semantics-flaws lines changed-result|no-ra0|no-refusal RESULTS OUT\n";
	return 2;
}
