/* SPDX-License-Identifier: MIT */
// A routine's bytes, read with libelf from a relocatable object (what the
// prover proves) or from a linked executable (what load-trace traced).
#ifndef PPC_ELF_H
#define PPC_ELF_H

#include <cstdint>
#include <string>
#include <vector>

struct Routine {
	// A relocatable object's routine at its offset in its section (st_value:
	// the linker places it that far into wherever the section lands, at any
	// multiple of ALIGN); an executable's at its address.
	uint32_t addr = 0;
	uint32_t align = 1; // the code section's sh_addralign
	std::vector<uint8_t> code;
	std::vector<uint32_t> relocations; // offsets in its section that a relocation patches
	uint64_t file_offset = 0; // where its first byte lies in the file
};

// The routine every tool here reads: libpelk's exported strnlen.
constexpr char ROUTINE[] = "pelkns_strnlen";

enum class ObjectType { Relocatable, Executable };

// The function SYMBOL of PATH, which must be a 32-bit big-endian PowerPC
// file of TYPE.  Throws std::runtime_error naming what is wrong with it.
Routine read_routine(const std::string &path, const std::string &symbol, ObjectType type);

#endif
