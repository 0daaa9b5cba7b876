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
#include <functional>
#include <iostream>
#include <stdexcept>
#include <type_traits>

namespace {

// The true form of W.
const Form &truth(uint32_t w)
{
	for (const Form &f : forms())
		if (f.run && (w & f.mask) == f.match && f.valid(w))
			return f;
	throw std::logic_error("no form has the word");
}

template <class T>
Nexts<T> run_true(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &acc)
{
	return truth(w).run(c, w, pc, st, acc);
}

// W run with the register field at LSB naming another register, one W
// does not name, that holds VALUE; that register then kept as it was.
template <class T>
Nexts<T> run_with(const Domain<T> &c, uint32_t w, unsigned lsb, const T &value, uint32_t pc, StateOf<T> &st,
	Accesses<T> &acc)
{
	unsigned k = 1;
	while (k == (w >> 21 & 31) || k == (w >> 16 & 31) || k == (w >> 11 & 31))
		k++;
	T kept = st.r(k);
	st.r(k) = value;
	Nexts<T> next = run_true(c, (w & ~(31u << lsb)) | k << lsb, pc, st, acc);
	st.r(k) = kept;
	return next;
}

// rA = 0 read as r0, not as the literal 0.
template <class T>
Nexts<T> ra0_as_r0(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &acc)
{
	if (truth(w).field(Field::RA, w))
		return run_true(c, w, pc, st, acc);
	return run_with(c, w, 16, st.r(0), pc, st, acc);
}

// stwu writes back its address + 4.
template <class T>
Nexts<T> stwu_plus_4(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &acc)
{
	Nexts<T> next = run_true(c, w, pc, st, acc);
	unsigned ra = truth(w).field(Field::RA, w);
	st.r(ra) = simp(st.r(ra) + 4);
	return next;
}

// sth stores three bytes of rS.
template <class T>
Nexts<T> sth_3_bytes(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &acc)
{
	Nexts<T> next = run_true(c, w, pc, st, acc);
	T addr = acc.back().addr, value = simp(st.r(truth(w).field(Field::RS, w)).extract(23, 0));
	acc.back() = {true, addr, 3, value};
	st.mem.stores.erase(st.mem.stores.end() - 2, st.mem.stores.end());
	for (unsigned j = 0; j < 3; j++)
		st.mem.stores.push_back({simp(addr + int(j)), simp(value.extract(23 - 8 * j, 16 - 8 * j))});
	return next;
}

// isel picks rB when its CR bit is set: the bit read flipped.
template <class T>
Nexts<T> isel_swapped(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &acc)
{
	std::vector<T> cr(st.begin() + CR0, st.begin() + CR0 + 8);
	unsigned bc = truth(w).field(Field::BC, w);
	st[CR0 + bc / 4] = simp(st[CR0 + bc / 4] ^ c.num(8 >> bc % 4, 4));
	Nexts<T> next = run_true(c, w, pc, st, acc);
	std::copy(cr.begin(), cr.end(), st.begin() + CR0);
	return next;
}

// addze leaves CA as it was.
template <class T>
Nexts<T> addze_keeps_ca(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &acc)
{
	T xer = st[XER];
	Nexts<T> next = run_true(c, w, pc, st, acc);
	st[XER] = xer;
	return next;
}

// cntlzw counts 31 zeros in 0.
template <class T>
Nexts<T> cntlzw_31(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &acc)
{
	const Form &f = truth(w);
	T s = st.r(f.field(Field::RS, w));
	Nexts<T> next = run_true(c, w, pc, st, acc);
	unsigned ra = f.field(Field::RA, w);
	st.r(ra) = simp(ite(s == 0, c.num(31), st.r(ra)));
	return next;
}

// srw and slw shift by five bits of rB, not six.
template <class T>
Nexts<T> shift_by_5_bits(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &acc)
{
	return run_with(c, w, 11, simp(st.r(truth(w).field(Field::RB, w)) & c.num(31)), pc, st, acc);
}

// mulli takes SI unsigned.
template <class T>
Nexts<T> mulli_unsigned(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &acc)
{
	const Form &f = truth(w);
	T a = st.r(f.field(Field::RA, w));
	Nexts<T> next = run_true(c, w, pc, st, acc);
	st.r(f.field(Field::RT, w)) = simp(a * c.num(f.field(Field::SI, w)));
	return next;
}

// mfcr reads CR0 as 0.
template <class T>
Nexts<T> mfcr_no_cr0(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &acc)
{
	Nexts<T> next = run_true(c, w, pc, st, acc);
	T &rt = st.r(truth(w).field(Field::RT, w));
	rt = simp(rt & c.num(0x0fffffff));
	return next;
}

// lmw and stmw stop before r31.
template <class T>
Nexts<T> lmw_short(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &acc)
{
	T r31 = st.r(31);
	Nexts<T> next = run_true(c, w, pc, st, acc);
	st.r(31) = r31;
	acc.pop_back();
	return next;
}
template <class T>
Nexts<T> stmw_short(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &acc)
{
	Nexts<T> next = run_true(c, w, pc, st, acc);
	acc.pop_back();
	st.mem.stores.erase(st.mem.stores.end() - 4, st.mem.stores.end());
	return next;
}

// srw shifting in copies of the sign bit, on numbers alone: its terms
// shift logically, as the target does.
template <class T>
Nexts<T> srw_signed_on_numbers(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &acc)
{
	const Form &f = truth(w);
	T s = st.r(f.field(Field::RS, w)), n = st.r(f.field(Field::RB, w)) & c.num(63);
	Nexts<T> next = run_true(c, w, pc, st, acc);
	if constexpr (std::is_same_v<T, Num>)
		st.r(f.field(Field::RA, w)) = Num(uint64_t(s.sv() >> std::min<uint64_t>(n.v, 31)));
	return next;
}

// A flaw: the form it is put in, and what it changes of the form's record.
struct Flaw {
	const char *form;
	std::function<void(Form &)> put;
};

// A flaw in what FORM does, on both kinds of value alike.
Flaw runs(const char *form, Semantics flawed)
{
	return {form, [flawed](Form &f) { f.run = flawed; }};
}

const struct {
	const char *name;
	std::vector<Flaw> flaws;
} SETS[] = {
	{"ra0-as-r0",
		{runs("addi", SEMANTICS(ra0_as_r0)), runs("addis", SEMANTICS(ra0_as_r0)),
			runs("lbz", SEMANTICS(ra0_as_r0)), runs("lbzx", SEMANTICS(ra0_as_r0)),
			runs("lhz", SEMANTICS(ra0_as_r0)), runs("lhzx", SEMANTICS(ra0_as_r0)),
			runs("lwz", SEMANTICS(ra0_as_r0)), runs("lwzx", SEMANTICS(ra0_as_r0))}},
	{"bad-stores", {runs("stwu", SEMANTICS(stwu_plus_4)), runs("sth", SEMANTICS(sth_3_bytes))}},
	{"bad-results",
		{runs("isel", SEMANTICS(isel_swapped)), runs("addze", SEMANTICS(addze_keeps_ca)),
			runs("cntlzw", SEMANTICS(cntlzw_31)), runs("srw", SEMANTICS(shift_by_5_bits)),
			runs("slw", SEMANTICS(shift_by_5_bits)), runs("mulli", SEMANTICS(mulli_unsigned)),
			runs("mfcr", SEMANTICS(mfcr_no_cr0)), runs("lmw", SEMANTICS(lmw_short)),
			runs("stmw", SEMANTICS(stmw_short))}},
	// The records the proof reads, each with one fact its semantics do
	// not bear out.
	{"drifted-records",
		{{"bcctr", [](Form &f) { f.via = LR; }}, {"lwzu", [](Form &f) { f.update = false; }},
			{"lbz", [](Form &f) { f.width = 2; }}, {"lhzx", [](Form &f) { f.indexed = false; }},
			{"bl", [](Form &f) { f.links = false; }},
			{"mtlr", [](Form &f) { f.kind = Kind::Plain; }},
			{"stb", [](Form &f) { f.kind = Kind::Load; }},
			{"addi", [](Form &f) { f.op = Op::CompareImmediate; }},
			{"cmpi", [](Form &f) { f.op = Op::AddImmediate; }},
			// and a run on numbers that says otherwise than its terms.
			runs("srw", SEMANTICS(srw_signed_on_numbers))}},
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
