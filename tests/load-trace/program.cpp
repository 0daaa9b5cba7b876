/*
 * Reads a 32-bit big-endian PowerPC executable through libelf and answers two questions about it:
 * where a named function lies, and which instruction word stands at an address. The constructor
 * does all the file access, copying out executable sections and function symbols, and throws if
 * the file does not fit. The lookups then work on those copies alone, with the file already
 * closed.
 */
#include "program.h"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <stdexcept>

namespace {

// Closes what it was given, however the reading ends.
struct Open {
	int fd = -1;
	Elf *elf = nullptr;
	~Open()
	{
		// The ELF descriptor reads through fd, so it must end first.
		if (elf)
			elf_end(elf);
		if (fd >= 0)
			close(fd);
	}
};

std::runtime_error bad(const std::string &path, const std::string &why)
{
	return std::runtime_error(path + ": " + why);
}

}  // namespace

Program::Program(const std::string &path)
{
	// libelf requires this call before elf_begin.
	if (elf_version(EV_CURRENT) == EV_NONE)
		throw bad(path, "libelf is out of date");
	Open o;
	o.fd = open(path.c_str(), O_RDONLY);
	if (o.fd < 0)
		throw bad(path, "cannot open");
	o.elf = elf_begin(o.fd, ELF_C_READ, nullptr);
	GElf_Ehdr eh;
	if (!o.elf || elf_kind(o.elf) != ELF_K_ELF || !gelf_getehdr(o.elf, &eh))
		throw bad(path, "not ELF");
	if (eh.e_ident[EI_CLASS] != ELFCLASS32 || eh.e_ident[EI_DATA] != ELFDATA2MSB ||
	    eh.e_machine != EM_PPC || eh.e_type != ET_EXEC)
		throw bad(path, "not a 32-bit big-endian PowerPC executable");

	size_t strtab_index = 0;
	for (Elf_Scn *scn = nullptr; (scn = elf_nextscn(o.elf, scn)) != nullptr;) {
		GElf_Shdr sh;
		if (!gelf_getshdr(scn, &sh))
			throw bad(path, "unreadable section header");
		Elf_Data *data = elf_getdata(scn, nullptr);
		if (sh.sh_type == SHT_PROGBITS && (sh.sh_flags & SHF_EXECINSTR) && data) {
			const auto *p = static_cast<const unsigned char *>(data->d_buf);
			// Copied, because libelf's buffer goes when o is destroyed.
			code_.push_back({static_cast<uint32_t>(sh.sh_addr),
			    std::vector<unsigned char>(p, p + data->d_size)});
		}
		if (sh.sh_type != SHT_SYMTAB || !data)
			continue;
		strtab_index = sh.sh_link;
		// An entry size of 0 gives no symbols instead of a division by zero.
		size_t n = sh.sh_entsize ? sh.sh_size / sh.sh_entsize : 0;
		for (size_t i = 0; i < n; i++) {
			GElf_Sym sym;
			if (!gelf_getsym(data, static_cast<int>(i), &sym) ||
			    GELF_ST_TYPE(sym.st_info) != STT_FUNC)
				continue;
			const char *name = elf_strptr(o.elf, strtab_index, sym.st_name);
			if (name)
				functions_.push_back({name, {static_cast<uint32_t>(sym.st_value),
				    static_cast<uint32_t>(sym.st_size)}});
		}
	}
	if (strtab_index == 0)
		throw bad(path, "no symbol table");
}

Symbol Program::function(const std::string &name) const
{
	const Named *found = nullptr;
	for (const Named &f : functions_) {
		if (f.name != name)
			continue;
		// Two symbols of one name are refused, even at the same address.
		if (found)
			throw std::runtime_error("more than one function " + name);
		found = &f;
	}
	if (!found || found->sym.size == 0)
		throw std::runtime_error("no function " + name + " with a size");
	return found->sym;
}

bool Program::word(uint32_t addr, uint32_t &w) const
{
	for (const Code &c : code_) {
		uint32_t off = addr - c.addr;
		// The last test catches wrap-around: an off of 0xfffffffe plus 4 is 2, which would pass
		// the size test.
		if (addr < c.addr || off + 4 > c.bytes.size() || off + 4 < off)
			continue;
		const unsigned char *p = &c.bytes[off];
		// Most significant byte first, whatever the host's order: 38 60 00 01 gives 0x38600001.
		w = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
		return true;
	}
	return false;
}
