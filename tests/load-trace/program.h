// The static target program a trace was taken from, read with libelf: the
// words of its code and the addresses of its symbols.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Symbol {
	uint32_t addr;
	uint32_t size;
	bool contains(uint32_t pc) const { return pc - addr < size; }
};

class Program {
public:
	// Throws std::runtime_error when PATH is not a 32-bit big-endian
	// PowerPC executable with a symbol table.
	explicit Program(const std::string &path);

	// Throws when NAME is not a function of the program.
	Symbol function(const std::string &name) const;

	// The instruction word at ADDR; false when no code lies there.
	bool word(uint32_t addr, uint32_t &w) const;

private:
	struct Code {
		uint32_t addr;
		std::vector<unsigned char> bytes;
	};
	std::vector<Code> code_;
	struct Named {
		std::string name;
		Symbol sym;
	};
	std::vector<Named> functions_;
};
