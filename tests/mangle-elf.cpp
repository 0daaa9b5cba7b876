// SPDX-License-Identifier: MIT
// mangle-elf IN OUT WHAT FIELD VALUE: a copy of the 32-bit big-endian ELF
// object IN with one header field changed, for the malformed objects that
// no assembler makes.  WHAT is "header", "section:NAME", "symbol:NAME" (of
// the symbol table) or "file" (whose one field, "size", truncates it);
// FIELD is the field's name in <elf.h>; VALUE is a number, or "+N" to add
// N to what is there.  IN itself must be well formed.
#include <elf.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Where one member sits within its ELF structure: offset counts from the start of the structure,
// not of the file, so the caller adds the position of the header, section entry or symbol.
struct Field {
	const char *name;
	size_t offset, size;
};

// The stringised member name is what FIELD on the command line is matched against, so the two
// agree to the letter.
#define FIELD(type, f)                                                                                       \
	Field { #f, offsetof(type, f), sizeof(type::f) }

const std::vector<Field> HEADER = {
	FIELD(Elf32_Ehdr, e_type),
	FIELD(Elf32_Ehdr, e_machine),
	FIELD(Elf32_Ehdr, e_version),
	FIELD(Elf32_Ehdr, e_shoff),
	FIELD(Elf32_Ehdr, e_ehsize),
	FIELD(Elf32_Ehdr, e_shentsize),
	FIELD(Elf32_Ehdr, e_shnum),
	FIELD(Elf32_Ehdr, e_shstrndx),
};
const std::vector<Field> SECTION = {
	FIELD(Elf32_Shdr, sh_name),
	FIELD(Elf32_Shdr, sh_type),
	FIELD(Elf32_Shdr, sh_flags),
	FIELD(Elf32_Shdr, sh_addr),
	FIELD(Elf32_Shdr, sh_offset),
	FIELD(Elf32_Shdr, sh_size),
	FIELD(Elf32_Shdr, sh_link),
	FIELD(Elf32_Shdr, sh_info),
	FIELD(Elf32_Shdr, sh_addralign),
	FIELD(Elf32_Shdr, sh_entsize),
};
const std::vector<Field> SYMBOL = {
	FIELD(Elf32_Sym, st_name),
	FIELD(Elf32_Sym, st_value),
	FIELD(Elf32_Sym, st_size),
	FIELD(Elf32_Sym, st_info),
	FIELD(Elf32_Sym, st_other),
	FIELD(Elf32_Sym, st_shndx),
};

// The whole file in memory. Numbers are read and written byte by byte, most significant first, so
// the result does not depend on the host's byte order.
struct Image {
	std::vector<unsigned char> b;

	uint32_t get(size_t at, size_t size) const
	{
		// Subtracting only after at is known to lie within the file keeps the test from wrapping,
		// as at + size could.
		if (at > b.size() || size > b.size() - at)
			throw std::runtime_error("the input is not well formed: a field past its end");
		uint32_t v = 0;
		for (size_t i = 0; i < size; i++)
			v = v << 8 | b[at + i];
		return v;
	}
	// Checks no bounds itself: main first reads the same place with get, which throws when it does
	// not fit. Bits of v above the field are dropped: 0x12345 put into two bytes leaves 23 45.
	void put(size_t at, size_t size, uint32_t v)
	{
		for (size_t i = size; i-- > 0; v >>= 8)
			b[at + i] = static_cast<unsigned char>(v);
	}
	uint32_t header(const char *f) const { return get(field(HEADER, f).offset, field(HEADER, f).size); }
	// With e_shoff 0x200 and e_shentsize 40, section 3 is at 0x200 + 120 = 0x278.
	size_t section_at(unsigned i) const { return header("e_shoff") + i * size_t(header("e_shentsize")); }
	uint32_t section(unsigned i, const char *f) const
	{
		return get(section_at(i) + field(SECTION, f).offset, field(SECTION, f).size);
	}
	std::string string(unsigned table, uint32_t at) const
	{
		std::string s;
		// A name with no zero byte before the end of the file ends in get's exception, not in a
		// read past the buffer.
		for (size_t p = section(table, "sh_offset") + at; get(p, 1); p++)
			s += char(get(p, 1));
		return s;
	}

	static const Field &field(const std::vector<Field> &fields, const std::string &name)
	{
		for (const Field &f : fields)
			if (name == f.name)
				return f;
		throw std::runtime_error("no field " + name + " here");
	}
};

} // namespace

int main(int argc, char **argv)
{
	if (argc != 6) {
		std::fprintf(stderr,
			"usage: mangle-elf IN OUT header|section:NAME|symbol:NAME|file FIELD VALUE|+N\n");
		return 2;
	}
	std::string in = argv[1], out = argv[2], what = argv[3], name = argv[4], value = argv[5];
	try {
		std::ifstream f(in, std::ios::binary);
		Image im{{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()}};
		// The size is tested before the identification bytes are indexed, so a short or empty file
		// is refused here.
		if (!f || im.b.size() < sizeof(Elf32_Ehdr) || im.b[EI_CLASS] != ELFCLASS32 ||
			im.b[EI_DATA] != ELFDATA2MSB)
			throw std::runtime_error("not a 32-bit big-endian ELF object");

		size_t at = 0, size = 0;
		if (what == "file" && name == "size") {
			size = 4; // the size is a number of this width as far as VALUE goes
		} else if (what == "header") {
			at = Image::field(HEADER, name).offset;
			size = Image::field(HEADER, name).size;
		} else if (what.rfind("section:", 0) == 0) {
			unsigned n = im.header("e_shnum"), names = im.header("e_shstrndx");
			// A size other than 0 means the field is found, which ends the search: of several
			// sections with one name, the first is changed.
			for (unsigned i = 0; i < n && !size; i++)
				if (im.string(names, im.section(i, "sh_name")) == what.substr(8)) {
					at = im.section_at(i) + Image::field(SECTION, name).offset;
					size = Image::field(SECTION, name).size;
				}
		} else if (what.rfind("symbol:", 0) == 0) {
			for (unsigned i = 0; i < im.header("e_shnum") && !size; i++) {
				if (im.section(i, "sh_type") != SHT_SYMTAB)
					continue;
				for (uint32_t e = 0;
					e < im.section(i, "sh_size") / sizeof(Elf32_Sym) && !size; e++) {
					size_t sym = im.section(i, "sh_offset") + e * sizeof(Elf32_Sym);
					// st_name is the first word of a symbol, and the symbol table's sh_link is the
					// index of the section holding its names.
					if (im.string(im.section(i, "sh_link"), im.get(sym, 4)) ==
						what.substr(7)) {
						at = sym + Image::field(SYMBOL, name).offset;
						size = Image::field(SYMBOL, name).size;
					}
				}
			}
		}
		if (!size)
			throw std::runtime_error("no " + what + " " + name);

		uint32_t old = what == "file" ? uint32_t(im.b.size()) : im.get(at, size);
		bool add = value[0] == '+';
		char *end;
		// Base 0 takes decimal, 0x hex and leading-zero octal. A minus sign also passes, so "+-1"
		// subtracts: the sum wraps, and a file of 100 bytes becomes 99.
		unsigned long v = std::strtoul(value.c_str() + add, &end, 0);
		if (end == value.c_str() + add || *end)
			throw std::runtime_error("not a number: " + value);
		uint32_t now = uint32_t(add ? old + v : v);
		if (what == "file") {
			if (now > im.b.size())
				throw std::runtime_error("the file only shrinks");
			im.b.resize(now);
		} else
			im.put(at, size, now);

		// OUT is opened only once every check has passed, so a refused request leaves an existing
		// OUT as it was.
		std::ofstream o(out, std::ios::binary);
		o.write(reinterpret_cast<const char *>(im.b.data()), std::streamsize(im.b.size()));
		if (!o)
			throw std::runtime_error(out + ": cannot write");
	} catch (const std::exception &e) {
		std::fprintf(stderr, "mangle-elf: %s: %s\n", in.c_str(), e.what());
		return 2;
	}
	return 0;
}
