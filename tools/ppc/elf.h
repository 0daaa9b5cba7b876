/* SPDX-License-Identifier: MIT */
// A routine's bytes, read with libelf from a relocatable object (what the
// prover proves) or from a linked executable (what load-trace traced).
#ifndef PPC_ELF_H
#define PPC_ELF_H

#include <libelf.h>

#include <cstdint>
#include <string>
#include <vector>

struct Routine {
	// A relocatable object's routine at its offset in its section (st_value:
	// the linker places it that far into wherever the section lands, at any
	// multiple of ALIGN); an executable's at its address.
	uint32_t addr = 0;
	uint32_t align = 1; // the code section's sh_addralign
	// The code section spans [section_start, section_start + section_size)
	// in the same terms as addr: from 0 in a relocatable object.
	uint32_t section_start = 0, section_size = 0;
	std::vector<uint8_t> code;
	std::vector<uint32_t> relocations; // offsets in its section that a relocation patches
	uint64_t file_offset = 0; // where its first byte lies in the file
};

// The routine every tool here reads: libpelk's exported strnlen.
constexpr char ROUTINE[] = "pelkns_strnlen";

enum class ObjectType { Relocatable, Executable };

// A file opened for libelf: a regular file (a FIFO or a directory is
// refused, not waited on), closed once, with its handle.  Throws
// std::runtime_error naming the file and what is wrong.  Not copied, so
// that no copy closes it under another.
struct ElfFile {
	explicit ElfFile(const std::string &path);
	~ElfFile();
	ElfFile(const ElfFile &) = delete;
	ElfFile &operator=(const ElfFile &) = delete;

	std::string path;
	int fd = -1;
	Elf *elf = nullptr;
	uint64_t size = 0; // bytes, when it was opened
};

// The function SYMBOL of PATH, which must be a 32-bit big-endian PowerPC
// file of TYPE.  Every header field read from the file is checked against
// the file and its section before it is used.  A relocatable object must
// moreover be one that links as it reads: SYMBOL its only global or weak
// definition, a default-visibility global function in the one allocated
// section of code (PROGBITS, flags exactly alloc and execute, aligned to a
// word, named .text or .text.*), and nothing else loaded with it but its unwinding table, no
// start-up or constructor section, no section of a kind the linker may
// place elsewhere.  Throws std::runtime_error naming what is wrong.
Routine read_routine(const std::string &path, const std::string &symbol, ObjectType type);

// The rules of a relocatable object's shape, each by the name its verdict
// goes by, in the order read_routine judges them: the file is 32-bit
// big-endian PowerPC and relocatable; it is well formed (every header,
// size and index within the file); SYMBOL is its only global or weak
// definition, a default-visibility function; the code section is as said
// above, the symbol on a word within it; nothing else is loaded or run
// with it; nothing undefined is left that its code does not name; its
// .note.GNU-stack keeps the program's stack non-executable; and its symbol
// table's first global follows every local and no global.
constexpr const char *SHAPE_RULES[] = {"elf-ppc32-be-rel", "well-formed", "exports-only-pelkns_strnlen",
	"code-section", "no-data-no-got", "no-undefined-symbols", "note-gnu-stack", "symtab-first-global"};

// A rule's verdict: WHY is empty when it holds.  A rule that could not be
// judged, as every rule after a file found malformed, fails, saying so.
struct ShapeVerdict {
	std::string rule, why;
};

// Every rule of SHAPE_RULES judged on the relocatable object at PATH for
// ROUTINE, the first failure of each: what read_routine refuses the object
// for is the first of them.  Throws only when the file cannot be opened.
std::vector<ShapeVerdict> judge_shape(const std::string &path);

// A symbol's type as <elf.h> names it, less its STT_ prefix (STT_FUNC is "FUNC"),
// or its number when it has no name.
std::string symbol_type_name(unsigned type);

#endif
