/* SPDX-License-Identifier: MIT */
// The user registers of 32-bit PowerPC, one register file for every tool,
// and the one line the target's instruction runner reads and writes.
// Plain C++, no z3: the runner, built for the target, includes it, as do
// the comparison, the runner's own check and load-trace.
#ifndef PPC_REGS_H
#define PPC_REGS_H

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hex.h"

// The registers, one index each, the same for numbers and for terms.  CR is
// kept as its eight 4-bit fields, so that a loop that sets CR0 still leaves
// CR2-CR4 recognisably untouched; RegFile::cr() is the 32-bit word.
enum Reg : unsigned { R0 = 0, CR0 = 32, XER = CR0 + 8, CTR, LR, NREGS };

constexpr unsigned reg_bits(unsigned i) { return i >= CR0 && i < XER ? 4 : 32; }

// r0-r31, cr0-cr7, xer, ctr, lr.
inline std::string reg_name(unsigned i)
{
	if (i < CR0)
		return "r" + std::to_string(i - R0);
	if (i < XER)
		return "cr" + std::to_string(i - CR0);
	return i == XER ? "xer" : i == CTR ? "ctr" : i == LR ? "lr" : "?";
}

// One value of T for each register: numbers (uint32_t, a CR field its 4
// low bits) for the runner, the samples and the traces, z3 terms for the
// proof.  cr() is the whole CR, one definition for each T; set_cr(), for
// numbers alone, sets it.
template <class T> class RegFile {
public:
	// Every register 0; only for numbers, a term needs its context.
	RegFile() : v_(NREGS) {}
	// Register I is MAKE(I).
	template <class F> static RegFile make(F make)
	{
		RegFile f{std::vector<T>{}};
		f.v_.reserve(NREGS);
		for (unsigned i = 0; i < NREGS; i++)
			f.v_.push_back(make(Reg(i)));
		return f;
	}
	// Register I is F(I, this file's register I).
	template <class F> auto map(F f) const
	{
		using U = decltype(f(R0, v_[0]));
		return RegFile<U>::make([&](Reg i) { return f(i, v_[i]); });
	}

	T &operator[](unsigned i) { return v_.at(i); }
	const T &operator[](unsigned i) const { return v_.at(i); }
	// GPR N; an N past r31 throws, not to read a CR field for it.
	T &r(unsigned n) { return (*this)[n < 32 ? R0 + n : NREGS]; }
	const T &r(unsigned n) const { return (*this)[n < 32 ? R0 + n : NREGS]; }
	T *begin() { return v_.data(); }
	T *end() { return v_.data() + v_.size(); }
	const T *begin() const { return v_.data(); }
	const T *end() const { return v_.data() + v_.size(); }

	T cr() const;
	void set_cr(const T &whole);

private:
	explicit RegFile(std::vector<T> v) : v_(std::move(v)) {}
	std::vector<T> v_;
};

using Regs = RegFile<uint32_t>;

template <> inline uint32_t Regs::cr() const
{
	uint32_t cr = 0;
	for (unsigned f = 0; f < 8; f++)
		cr = cr << 4 | ((*this)[CR0 + f] & 15);
	return cr;
}
template <> inline void Regs::set_cr(const uint32_t &whole)
{
	for (unsigned f = 0; f < 8; f++)
		(*this)[CR0 + f] = whole >> (28 - 4 * f) & 15;
}

// The registers as the runner's line, the kernel's context and the
// debugger's records have them: r0-r31, CR whole, XER, CTR, LR.  The
// one place that order is written, both ways.
constexpr unsigned STATE_WORDS = 32 + 4;
inline std::array<uint32_t, STATE_WORDS> state_words(const Regs &r)
{
	std::array<uint32_t, STATE_WORDS> w;
	for (unsigned i = 0; i < 32; i++)
		w[i] = r.r(i);
	w[32] = r.cr();
	w[33] = r[XER];
	w[34] = r[CTR];
	w[35] = r[LR];
	return w;
}
inline Regs from_state_words(const std::array<uint32_t, STATE_WORDS> &w)
{
	Regs r;
	for (unsigned i = 0; i < 32; i++)
		r.r(i) = w[i];
	r.set_cr(w[32]);
	r[XER] = w[33];
	r[CTR] = w[34];
	r[LR] = w[35];
	return r;
}
// The name of word K, as messages give it.
inline std::string state_word_name(unsigned k)
{
	return k < 32 ? reg_name(R0 + k) : k == 32 ? "cr" : reg_name(XER + (k - 33));
}

// Every number of the line is exactly 8 hex digits (hex.h's append_hex
// with width 8, hex8 and parse_hex8).

// The runner's input, one instruction a line:
//
//   FORM INSN PC R0 .. R31 CR XER CTR LR
//
// and its output, the same head, then the state after, where the CPU went
// and what it stored:
//
//   FORM INSN PC <before> <after> NIA STORED
//
// CR is the whole word, as the kernel's context has it.  NIA is 8 hex
// digits, fault-SIGNAME or skip-WHY (semantics-runner.cpp says which).
// STORED is "-" when no byte of the store window changed, or ADDR=BYTES:
// the address of the first byte that changed and every byte from it to the
// last that changed, two hex digits each.
struct RunnerLine {
	std::string form;
	uint32_t insn = 0, pc = 0;
	Regs before, after;
	std::string nia, stored;

	static constexpr unsigned INPUT_FIELDS = 3 + STATE_WORDS;
	static constexpr unsigned OUTPUT_FIELDS = 3 + 2 * STATE_WORDS + 2;

	// R's words, each after a blank.
	static void append(std::string &line, const Regs &r)
	{
		for (uint32_t x : state_words(r)) {
			line += ' ';
			append_hex(line, x, 8);
		}
	}
	// R from the STATE_WORDS words at W; "" when they are numbers, else
	// which is not, with AFTER in its name for the state after.
	static std::string parse_state(const std::string *w, Regs &r, const char *after = "")
	{
		std::array<uint32_t, STATE_WORDS> x;
		for (unsigned k = 0; k < STATE_WORDS; k++)
			if (!parse_hex8(w[k], x[k]))
				return "state field " + state_word_name(k) + after +
					" is not 8 hex digits: " + w[k];
		r = from_state_words(x);
		return "";
	}

	std::string input() const
	{
		std::string line;
		line.reserve(16 * OUTPUT_FIELDS);
		line += form;
		line += ' ';
		append_hex(line, insn, 8);
		line += ' ';
		append_hex(line, pc, 8);
		append(line, before);
		return line;
	}
	std::string output() const
	{
		std::string line = input();
		append(line, after);
		return line + " " + nia + " " + stored;
	}

	// The words of LINE, split at blanks.
	static std::vector<std::string> words(const std::string &line)
	{
		std::vector<std::string> f;
		size_t i = 0;
		for (;;) {
			i = line.find_first_not_of(" \t\r\n", i);
			if (i == std::string::npos)
				return f;
			size_t j = line.find_first_of(" \t\r\n", i);
			f.push_back(line.substr(i, j == std::string::npos ? std::string::npos : j - i));
			if (j == std::string::npos)
				return f;
			i = j;
		}
	}
	// Reads an input line (OUTPUT false) or an output line; "" when it
	// is one, else why not.
	std::string parse(const std::vector<std::string> &f, bool output)
	{
		unsigned want = output ? OUTPUT_FIELDS : INPUT_FIELDS;
		if (f.size() != want)
			return std::to_string(f.size()) + " fields, want " + std::to_string(want);
		form = f[0];
		if (!parse_hex8(f[1], insn) || !parse_hex8(f[2], pc))
			return "INSN or PC is not 8 hex digits";
		if (std::string why = parse_state(&f[3], before); !why.empty())
			return why;
		if (output) {
			if (std::string why = parse_state(&f[3 + STATE_WORDS], after, " after"); !why.empty())
				return why;
			nia = f[3 + 2 * STATE_WORDS];
			stored = f[4 + 2 * STATE_WORDS];
		}
		return "";
	}
};

#endif
