// The routine's bytes, read from a relocatable object with libelf.
#ifndef PROVE_OBJECT_ELF_H
#define PROVE_OBJECT_ELF_H

#include <cstdint>
#include <string>
#include <vector>

struct Routine {
	std::string name;
	uint32_t addr = 0; // its offset in its section: the proof places the section at 0
	std::vector<uint8_t> code;
	std::vector<uint32_t> relocations; // offsets in its section that a relocation patches
	uint64_t file_offset = 0; // where its first byte lies in the file
};

// Throws std::runtime_error naming what is wrong with the file.
Routine read_routine(const std::string &path, const std::string &symbol);

#endif
