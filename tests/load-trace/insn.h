// What one instruction does, as far as the load check cares: capstone
// names it and its memory operand, and the branch fields of the word, with
// the logged registers, say where it goes next.
#pragma once

#include <capstone/capstone.h>

#include <cstdint>
#include <string>

#include "qemu_log.h"

struct Effect {
	std::string text;          // as capstone prints it, for messages
	bool decoded = false;      // false: capstone does not know the word
	bool memory = false;       // reads or writes memory
	bool store = false;        // writes memory, or may
	bool byte_load = false;    // lbz, lbzu, lbzx, lbzux
	bool address_known = false;
	uint32_t address = 0;      // the effective address, when known
	bool links = false;        // a branch that sets LR: a call
	bool system = false;       // sc, a trap, a return from interrupt
	uint32_t next = 0;         // where execution goes after it
};

class Decoder {
public:
	Decoder();   // throws std::runtime_error when capstone will not open
	~Decoder();
	Decoder(const Decoder &) = delete;
	Decoder &operator=(const Decoder &) = delete;

	// The instruction WORD at s.pc, run from the state s.
	Effect step(uint32_t word, const State &s) const;

private:
	csh cs_;
};
