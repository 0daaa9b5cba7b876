/* SPDX-License-Identifier: MIT */
// The user registers of 32-bit PowerPC as plain numbers, and the one line
// the target's instruction runner reads and writes.  Plain C++, no z3: the
// runner, built for the target, includes it, as do the comparison, the
// runner's own check and load-trace, so that none of them reads the line
// its own way.
#ifndef PPC_REGS_H
#define PPC_REGS_H

#include <cstdint>
#include <string>
#include <vector>

#include "hex.h"

struct Regs {
	uint32_t gpr[32] = {};
	uint32_t cr = 0, xer = 0, ctr = 0, lr = 0;

	// The fields in the line's order: r0-r31, cr, xer, ctr, lr.
	static constexpr unsigned NFIELDS = 36;
	uint32_t &at(unsigned i)
	{
		return i < 32 ? gpr[i] : i == 32 ? cr : i == 33 ? xer : i == 34 ? ctr : lr;
	}
	uint32_t at(unsigned i) const { return const_cast<Regs *>(this)->at(i); }
	static std::string name(unsigned i)
	{
		static const char *const special[] = {"cr", "xer", "ctr", "lr"};
		return i < 32 ? "r" + std::to_string(i) : special[i - 32];
	}
};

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
// NIA is 8 hex digits, fault-SIGNAME or skip-WHY (semantics-runner.cpp
// says which).  STORED is "-" when no byte of the store window changed, or
// ADDR=BYTES: the address of the first byte that changed and every byte
// from it to the last that changed, two hex digits each.
struct RunnerLine {
	std::string form;
	uint32_t insn = 0, pc = 0;
	Regs before, after;
	std::string nia, stored;

	static constexpr unsigned INPUT_FIELDS = 3 + Regs::NFIELDS;
	static constexpr unsigned OUTPUT_FIELDS = 3 + 2 * Regs::NFIELDS + 2;

	static void append(std::string &line, const Regs &r)
	{
		for (unsigned i = 0; i < Regs::NFIELDS; i++) {
			line += ' ';
			append_hex(line, r.at(i), 8);
		}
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
		for (unsigned i = 0; i < Regs::NFIELDS; i++) {
			if (!parse_hex8(f[3 + i], before.at(i)))
				return "state field " + Regs::name(i) + " is not 8 hex digits: " + f[3 + i];
			if (output && !parse_hex8(f[3 + Regs::NFIELDS + i], after.at(i)))
				return "state field " + Regs::name(i) +
					" after is not 8 hex digits: " + f[3 + Regs::NFIELDS + i];
		}
		if (output) {
			nia = f[3 + 2 * Regs::NFIELDS];
			stored = f[4 + 2 * Regs::NFIELDS];
		}
		return "";
	}
};

#endif
