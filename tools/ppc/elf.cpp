/* SPDX-License-Identifier: MIT */
#include "elf.h"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <stdexcept>

namespace {

struct File {
	int fd;
	Elf *elf;
	explicit File(const std::string &path)
	{
		if (elf_version(EV_CURRENT) == EV_NONE)
			throw std::runtime_error("libelf: wrong version");
		fd = open(path.c_str(), O_RDONLY);
		if (fd < 0)
			throw std::runtime_error(path + ": cannot open");
		elf = elf_begin(fd, ELF_C_READ, nullptr);
		if (!elf) {
			close(fd);
			throw std::runtime_error(path + ": " + elf_errmsg(-1));
		}
	}
	~File()
	{
		elf_end(elf);
		close(fd);
	}
};

} // namespace

Routine
read_routine(const std::string &path, const std::string &symbol, ObjectType type)
{
	File f(path);
	GElf_Ehdr eh;
	if (elf_kind(f.elf) != ELF_K_ELF || !gelf_getehdr(f.elf, &eh))
		throw std::runtime_error(path + ": not an ELF object");
	bool rel = type == ObjectType::Relocatable;
	if (eh.e_ident[EI_CLASS] != ELFCLASS32 || eh.e_ident[EI_DATA] != ELFDATA2MSB ||
	    eh.e_machine != EM_PPC || eh.e_type != (rel ? ET_REL : ET_EXEC))
		throw std::runtime_error(path + ": not a " + (rel ? "relocatable object" : "executable") +
		    " for 32-bit big-endian PowerPC");

	Routine r;
	size_t section = 0;
	bool found = false;
	for (Elf_Scn *scn = nullptr; (scn = elf_nextscn(f.elf, scn));) {
		GElf_Shdr sh;
		gelf_getshdr(scn, &sh);
		if (sh.sh_type != SHT_SYMTAB)
			continue;
		Elf_Data *d = elf_getdata(scn, nullptr);
		for (size_t i = 0; d && i < sh.sh_size / sh.sh_entsize; i++) {
			GElf_Sym s;
			gelf_getsym(d, int(i), &s);
			const char *n = elf_strptr(f.elf, sh.sh_link, s.st_name);
			if (n && symbol == n && GELF_ST_TYPE(s.st_info) == STT_FUNC && s.st_shndx != SHN_UNDEF &&
			    s.st_shndx < SHN_LORESERVE) {
				if (found)
					throw std::runtime_error(path + ": " + symbol + " defined twice");
				found = true;
				section = s.st_shndx;
				r.addr = uint32_t(s.st_value);
				r.code.resize(s.st_size);
			}
		}
	}
	if (!found)
		throw std::runtime_error(path + ": no function " + symbol);

	Elf_Scn *code = elf_getscn(f.elf, section);
	GElf_Shdr csh;
	gelf_getshdr(code, &csh);
	// In a relocatable object st_value is the offset into the section,
	// whatever sh_addr says; in a linked one it is the address.
	uint64_t base = rel ? 0 : csh.sh_addr;
	uint64_t at = uint64_t(r.addr) - base;
	r.align = uint32_t(csh.sh_addralign ? csh.sh_addralign : 1);
	if (csh.sh_type != SHT_PROGBITS || !(csh.sh_flags & SHF_EXECINSTR) || r.addr < base ||
	    at + r.code.size() > csh.sh_size)
		throw std::runtime_error(path + ": " + symbol + " does not lie in a code section");
	Elf_Data *cd = elf_getdata(code, nullptr);
	if (!cd || cd->d_size < csh.sh_size)
		throw std::runtime_error(path + ": cannot read the code section");
	const uint8_t *bytes = static_cast<const uint8_t *>(cd->d_buf);
	r.code.assign(bytes + at, bytes + at + r.code.size());
	r.file_offset = csh.sh_offset + at;
	if (r.code.empty() || r.code.size() % 4)
		throw std::runtime_error(path + ": " + symbol + " has size " + std::to_string(r.code.size()));

	for (Elf_Scn *scn = nullptr; (scn = elf_nextscn(f.elf, scn));) {
		GElf_Shdr sh;
		gelf_getshdr(scn, &sh);
		if ((sh.sh_type != SHT_RELA && sh.sh_type != SHT_REL) || sh.sh_info != section)
			continue;
		Elf_Data *d = elf_getdata(scn, nullptr);
		for (size_t i = 0; d && i < sh.sh_size / sh.sh_entsize; i++) {
			GElf_Rela rel;
			if (sh.sh_type == SHT_RELA)
				gelf_getrela(d, int(i), &rel);
			else {
				GElf_Rel rl;
				gelf_getrel(d, int(i), &rl);
				rel.r_offset = rl.r_offset;
			}
			r.relocations.push_back(uint32_t(rel.r_offset));
		}
	}
	return r;
}
