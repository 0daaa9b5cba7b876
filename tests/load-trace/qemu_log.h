/* SPDX-License-Identifier: MIT */
// The records of qemu-ppc's log under "-d exec,cpu" with one instruction
// per translation block: for each instruction executed in the filtered
// range, the CPU state just before it ran.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "regs.h"

// The registers before one instruction, and its address.
struct Logged : Regs {
	uint32_t pc = 0;
};

class QemuLog {
public:
	// Throws std::runtime_error when PATH cannot be read.
	explicit QemuLog(const std::string &path);

	// The next record; false at the end.  Throws on a record that lacks
	// a register, naming its line.
	bool next(Logged &s);

private:
	std::ifstream in_;
	std::string line_;
	unsigned long lineno_ = 0;
	bool pending_ = false; // line_ holds a "Trace" line not yet used
	bool read();
};
