/* SPDX-License-Identifier: MIT */
#include "elf.h"
#include "hex.h"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>

ElfFile::ElfFile(const std::string &p) : path(p)
{
	if (elf_version(EV_CURRENT) == EV_NONE)
		throw std::runtime_error("libelf: wrong version");
	// Not blocking, so that a FIFO given for a file is refused, not waited on.
	fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
	if (fd < 0)
		throw std::runtime_error(path + ": cannot open: " + std::strerror(errno));
	struct stat st;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
		close(fd);
		throw std::runtime_error(path + ": not a regular file");
	}
	size = uint64_t(st.st_size);
	elf = elf_begin(fd, ELF_C_READ, nullptr);
	if (!elf) {
		close(fd);
		throw std::runtime_error(path + ": " + elf_errmsg(-1));
	}
}

ElfFile::~ElfFile()
{
	elf_end(elf);
	close(fd);
}

namespace {

// The object's file and libelf's handle on it, closed once, with it.
struct File : ElfFile {
	using ElfFile::ElfFile;
	[[noreturn]] void bad(const std::string &why) const { throw std::runtime_error(path + ": " + why); }
};

struct Section {
	Elf_Scn *scn;
	GElf_Shdr sh;
	std::string name;
};

struct Symbol {
	GElf_Sym s;
	std::string name;
};

bool starts(const std::string &s, const std::string &prefix)
{
	return s.compare(0, prefix.size(), prefix) == 0;
}

// Code the start-up or exit of a program runs, or that it calls through a
// table, whether the routine is called or not.
bool runs_unasked(const Section &x)
{
	if (x.sh.sh_type == SHT_INIT_ARRAY || x.sh.sh_type == SHT_FINI_ARRAY ||
		x.sh.sh_type == SHT_PREINIT_ARRAY)
		return true;
	for (const char *n :
		{".init", ".fini", ".ctors", ".dtors", ".init_array", ".fini_array", ".preinit_array"})
		if (x.name == n || starts(x.name, std::string(n) + "."))
			return true;
	return false;
}

// A section that is never loaded and that no linker script places among
// loaded ones: debugging and unwinding notes, the tables of the object
// itself, and the marks the assemblers leave.
bool stays_unloaded(const Section &x)
{
	switch (x.sh.sh_type) {
	case SHT_SYMTAB:
	case SHT_STRTAB:
	case SHT_REL:
	case SHT_RELA: return true;
	default: break;
	}
	return starts(x.name, ".debug") || starts(x.name, ".zdebug") || x.name == ".comment" ||
		x.name == ".note.GNU-stack" || x.name == ".gnu.attributes" || x.name == ".llvm_addrsig";
}

const char *binding(unsigned b)
{
	switch (b) {
	case STB_LOCAL: return "local";
	case STB_GLOBAL: return "global";
	case STB_WEAK: return "weak";
	case STB_GNU_UNIQUE: return "unique";
	default: return "of an unknown binding";
	}
}

const char *visibility(unsigned v)
{
	switch (v) {
	case STV_INTERNAL: return "internal";
	case STV_HIDDEN: return "hidden";
	case STV_PROTECTED: return "protected";
	default: return "default";
	}
}

// The file's ELF header, for TYPE.
GElf_Ehdr header(const File &f, ObjectType type)
{
	GElf_Ehdr eh;
	if (elf_kind(f.elf) != ELF_K_ELF || !gelf_getehdr(f.elf, &eh))
		f.bad("not an ELF object");
	bool rel = type == ObjectType::Relocatable;
	if (eh.e_ident[EI_CLASS] != ELFCLASS32 || eh.e_ident[EI_DATA] != ELFDATA2MSB ||
		eh.e_machine != EM_PPC || eh.e_type != (rel ? ET_REL : ET_EXEC))
		f.bad(std::string("not a ") + (rel ? "relocatable object" : "executable") +
			" for 32-bit big-endian PowerPC");
	if (eh.e_ident[EI_VERSION] != EV_CURRENT || eh.e_version != EV_CURRENT)
		f.bad("ELF version " + std::to_string(eh.e_version) + ", not " + std::to_string(EV_CURRENT));
	if (eh.e_ehsize != sizeof(Elf32_Ehdr))
		f.bad("ELF header size " + std::to_string(eh.e_ehsize) + ", not " +
			std::to_string(sizeof(Elf32_Ehdr)));
	if (eh.e_shentsize != sizeof(Elf32_Shdr))
		f.bad("section header size " + std::to_string(eh.e_shentsize) + ", not " +
			std::to_string(sizeof(Elf32_Shdr)));
	return eh;
}

// Every section header, each checked against the file before anything
// reads what it describes.
std::vector<Section> sections(const File &f, const GElf_Ehdr &eh)
{
	size_t n = eh.e_shnum, names = 0;
	auto fit = [&] {
		if (eh.e_shoff > f.size || n > (f.size - eh.e_shoff) / sizeof(Elf32_Shdr))
			f.bad("its section headers (" + std::to_string(n) + " at " + hex(eh.e_shoff) +
				") run past the end of the file (" + hex(f.size) + " bytes)");
	};
	// The header's count first: libelf reads a count of 0 from the first
	// section header instead.
	if (eh.e_shoff == 0)
		f.bad("no section headers");
	fit();
	if (elf_getshdrnum(f.elf, &n) != 0 || n == 0)
		f.bad("no section headers");
	fit();
	if (elf_getshdrstrndx(f.elf, &names) != 0 || names == 0 || names >= n)
		f.bad("the section-name table is section " + std::to_string(names) + " of " +
			std::to_string(n));

	// Where each lies first, for the names are read from one of them.
	std::vector<Section> out(n);
	for (size_t i = 0; i < n; i++) {
		Section &x = out[i];
		x.scn = elf_getscn(f.elf, i);
		if (!x.scn || !gelf_getshdr(x.scn, &x.sh))
			f.bad("section " + std::to_string(i) + ": " + elf_errmsg(-1));
		const GElf_Shdr &sh = x.sh;
		if (sh.sh_type != SHT_NOBITS && sh.sh_type != SHT_NULL &&
			(sh.sh_offset > f.size || sh.sh_size > f.size - sh.sh_offset))
			f.bad("section " + std::to_string(i) + " (" + hex(sh.sh_size) + " bytes at " +
				hex(sh.sh_offset) + ") runs past the end of the file (" + hex(f.size) +
				" bytes)");
	}
	if (out[names].sh.sh_type != SHT_STRTAB)
		f.bad("the section-name table, section " + std::to_string(names) + ", is not a string table");
	for (size_t i = 0; i < n; i++) {
		const char *name = elf_strptr(f.elf, names, out[i].sh.sh_name);
		if (!name)
			f.bad("section " + std::to_string(i) +
				": its name lies outside the section-name table");
		out[i].name = name;
	}

	for (const Section &x : out) {
		const GElf_Shdr &sh = x.sh;
		if (sh.sh_addralign & (sh.sh_addralign - 1))
			f.bad(x.name + " is aligned to " + hex(sh.sh_addralign) + ", not a power of 2");
		size_t entry = sh.sh_type == SHT_SYMTAB ? sizeof(Elf32_Sym)
			: sh.sh_type == SHT_RELA        ? sizeof(Elf32_Rela)
			: sh.sh_type == SHT_REL         ? sizeof(Elf32_Rel)
							: 0;
		if (entry && (sh.sh_entsize != entry || sh.sh_size % entry))
			f.bad(x.name + " holds " + hex(sh.sh_size) + " bytes in entries of " +
				std::to_string(sh.sh_entsize) + ", not whole entries of " +
				std::to_string(entry));
		if (sh.sh_type == SHT_SYMTAB && (sh.sh_link == 0 || sh.sh_link >= n))
			f.bad(x.name + " names its strings in section " + std::to_string(sh.sh_link) +
				" of " + std::to_string(n));
		if (sh.sh_type == SHT_SYMTAB && out[sh.sh_link].sh.sh_type != SHT_STRTAB)
			f.bad(x.name + " names its strings in " + out[sh.sh_link].name +
				", not a string table");
		if ((sh.sh_type == SHT_REL || sh.sh_type == SHT_RELA) && sh.sh_info >= n)
			f.bad(x.name + " relocates section " + std::to_string(sh.sh_info) + " of " +
				std::to_string(n));
	}
	return out;
}

// The data of section X, all of it.
Elf_Data *contents(const File &f, const Section &x)
{
	Elf_Data *d = elf_getdata(x.scn, nullptr);
	if (!d || d->d_size != x.sh.sh_size)
		f.bad("cannot read " + x.name + (d ? "" : std::string(": ") + elf_errmsg(-1)));
	return d;
}

// Every symbol of the one symbol table, each name and section index checked.
std::vector<Symbol> symbols(const File &f, const std::vector<Section> &secs)
{
	const Section *tab = nullptr;
	for (const Section &x : secs)
		if (x.sh.sh_type == SHT_SYMTAB) {
			if (tab)
				f.bad("two symbol tables, " + tab->name + " and " + x.name);
			tab = &x;
		}
	if (!tab)
		f.bad("no symbol table");
	Elf_Data *d = contents(f, *tab);
	std::vector<Symbol> out(tab->sh.sh_size / sizeof(Elf32_Sym));
	for (size_t i = 0; i < out.size(); i++) {
		Symbol &y = out[i];
		std::string at = "symbol " + std::to_string(i);
		if (!gelf_getsym(d, int(i), &y.s))
			f.bad(at + ": " + elf_errmsg(-1));
		const char *name = elf_strptr(f.elf, tab->sh.sh_link, y.s.st_name);
		if (!name)
			f.bad(at + ": its name lies outside " + secs[tab->sh.sh_link].name);
		y.name = name;
		if (y.s.st_shndx == SHN_XINDEX)
			f.bad(at + " (" + y.name + ") has an extended section index");
		if (y.s.st_shndx != SHN_UNDEF && y.s.st_shndx < SHN_LORESERVE && y.s.st_shndx >= secs.size())
			f.bad(at + " (" + y.name + ") lies in section " + std::to_string(y.s.st_shndx) +
				" of " + std::to_string(secs.size()));
	}
	return out;
}

bool defined_in_section(const GElf_Sym &s) { return s.st_shndx != SHN_UNDEF && s.st_shndx < SHN_LORESERVE; }

// The symbol named NAME that an object of TYPE may be proven for.
const Symbol &routine_symbol(
	const File &f, const std::vector<Symbol> &syms, const std::string &name, ObjectType type)
{
	const Symbol *found = nullptr;
	if (type == ObjectType::Executable) {
		// A linked program: its one defined function of that name.
		for (const Symbol &y : syms)
			if (y.name == name && GELF_ST_TYPE(y.s.st_info) == STT_FUNC &&
				defined_in_section(y.s)) {
				if (found)
					f.bad(name + " defined twice");
				found = &y;
			}
		if (!found)
			f.bad("no function " + name);
		return *found;
	}

	// An object to be linked: whatever else a link could take for NAME is
	// what it would call, so there must be nothing else.
	unsigned count = 0;
	for (const Symbol &y : syms)
		if (y.name == name) {
			count++;
			found = &y;
		}
	if (!found)
		f.bad("no function " + name);
	if (count > 1)
		f.bad(std::to_string(count) + " symbols are named " + name + "; a link must find just one");
	const GElf_Sym &s = found->s;
	if (GELF_ST_BIND(s.st_info) != STB_GLOBAL)
		f.bad(name + " is " + binding(GELF_ST_BIND(s.st_info)) + ", not global");
	if (GELF_ST_TYPE(s.st_info) != STT_FUNC)
		f.bad(name + " is of type " + symbol_type_name(GELF_ST_TYPE(s.st_info)) + ", not FUNC");
	if (GELF_ST_VISIBILITY(s.st_other) != STV_DEFAULT)
		f.bad(name + " has " + visibility(GELF_ST_VISIBILITY(s.st_other)) +
			" visibility, not default");
	if (!defined_in_section(s))
		f.bad(name + " is not defined in a section");
	return *found;
}

// A static link takes every global definition of an object it pulls in,
// in place of any other: an object with a global memset replaces the C
// library's.
void check_only_definition(const File &f, const std::vector<Symbol> &syms, const Symbol &routine)
{
	for (const Symbol &y : syms)
		if (&y != &routine && GELF_ST_BIND(y.s.st_info) != STB_LOCAL && y.s.st_shndx != SHN_UNDEF)
			f.bad("it also defines the " + std::string(binding(GELF_ST_BIND(y.s.st_info))) +
				" symbol " + (y.name.empty() ? "(no name)" : y.name) +
				", which a link would take from it");
}

// The symbol table's sh_info is the index of its first global symbol: a
// linker reads the symbols before it as locals and those from it on as
// globals, whatever their own binding says, so every local must lie
// before it and no other symbol.  One that puts the routine among the
// locals leaves the program's call to it undefined.
void check_first_global(const File &f, const std::vector<Section> &secs, const std::vector<Symbol> &syms)
{
	for (const Section &x : secs) {
		if (x.sh.sh_type != SHT_SYMTAB)
			continue;
		size_t first = x.sh.sh_info, n = syms.size();
		if (first > n)
			f.bad(x.name + " says its globals start at symbol " + std::to_string(first) + " of " +
				std::to_string(n));
		for (size_t i = 0; i < n; i++) {
			bool local = GELF_ST_BIND(syms[i].s.st_info) == STB_LOCAL;
			if (local != (i < first))
				f.bad(x.name + " says its globals start at symbol " + std::to_string(first) +
					", but symbol " + std::to_string(i) + " (" +
					(syms[i].name.empty() ? "(no name)" : syms[i].name) + ") is " +
					binding(GELF_ST_BIND(syms[i].s.st_info)));
		}
	}
}

// Without a .note.GNU-stack, or with one marked executable, the linker
// makes the whole program's stack executable.
void check_stack_note(const File &f, const std::vector<Section> &secs)
{
	const Section *note = nullptr;
	for (const Section &x : secs)
		if (x.name == ".note.GNU-stack") {
			if (note)
				f.bad("two .note.GNU-stack sections");
			note = &x;
		}
	if (!note)
		f.bad("no .note.GNU-stack, so a link makes the program's stack executable");
	if (note->sh.sh_flags & SHF_EXECINSTR)
		f.bad(".note.GNU-stack is executable, so a link makes the program's stack executable");
}

// Judges an object rule by rule, in the order of SHAPE_RULES' checks: at
// the first failure, when it only refuses (the prover), or else recording
// each rule's first failure and going on while what is read still holds.
class Judge {
public:
	Judge(const File &f, bool collect) : f(f), collect(collect) {}

	// Runs CHECK for RULE; STOPPING when nothing after it can be read
	// unless it holds.
	template <class Check> void run(const char *rule, bool stopping, Check check)
	{
		if (!stopped.empty()) {
			skipped.insert(rule);
			return;
		}
		ran.insert(rule);
		try {
			check();
		} catch (const std::runtime_error &e) {
			if (!collect)
				throw;
			std::string why = e.what();
			if (starts(why, f.path + ": "))
				why.erase(0, f.path.size() + 2);
			if (!failed.count(rule))
				failed[rule] = why;
			if (stopping)
				stopped = why;
		}
	}
	bool going() const { return stopped.empty(); }

	std::vector<ShapeVerdict> verdicts() const
	{
		std::vector<ShapeVerdict> out;
		for (const char *rule : SHAPE_RULES) {
			auto it = failed.find(rule);
			if (it != failed.end())
				out.push_back({rule, it->second});
			else if (!ran.count(rule) || skipped.count(rule))
				out.push_back({rule, "not judged, since " + stopped});
			else
				out.push_back({rule, ""});
		}
		return out;
	}

private:
	const File &f;
	bool collect;
	std::map<std::string, std::string> failed;
	std::set<std::string> ran, skipped;
	std::string stopped;
};

// The object's sections besides CODE hold nothing that is loaded or run.
void check_company(const File &f, const std::vector<Section> &secs, size_t code)
{
	for (size_t i = 1; i < secs.size(); i++) {
		const Section &x = secs[i];
		if (runs_unasked(x))
			f.bad("section " + x.name + " runs at start-up or exit, called or not");
		if (i == code)
			continue;
		if (x.sh.sh_flags & SHF_ALLOC) {
			// The unwinding table only describes the code.
			bool unwinding = x.name == ".eh_frame" && x.sh.sh_type == SHT_PROGBITS &&
				x.sh.sh_flags == SHF_ALLOC;
			if (x.sh.sh_size && !unwinding)
				f.bad("section " + x.name +
					" would be loaded with the routine: " + hex(x.sh.sh_size) + " bytes");
		} else if (!stays_unloaded(x))
			f.bad("section " + x.name + " (type " + hex(x.sh.sh_type) + ", flags " +
				hex(x.sh.sh_flags) + ") is of no kind known never to be loaded");
	}
}

// The routine SYMBOL of F, read as TYPE, each rule of its shape judged by J.
Routine examine(const File &f, const std::string &symbol, ObjectType type, Judge &j)
{
	bool rel = type == ObjectType::Relocatable;
	GElf_Ehdr eh;
	std::vector<Section> secs;
	std::vector<Symbol> syms;
	const Symbol *routine = nullptr;
	j.run("elf-ppc32-be-rel", true, [&] { eh = header(f, type); });
	j.run("well-formed", true, [&] {
		secs = sections(f, eh);
		syms = symbols(f, secs);
	});
	j.run("exports-only-pelkns_strnlen", true, [&] { routine = &routine_symbol(f, syms, symbol, type); });
	if (rel)
		j.run("exports-only-pelkns_strnlen", false,
			[&] { check_only_definition(f, syms, *routine); });
	if (!j.going())
		return {};
	const GElf_Sym &s = routine->s;
	size_t section = s.st_shndx;
	const Section &cs = secs[section];
	const GElf_Shdr &csh = cs.sh;

	Routine r;
	// In a relocatable object st_value is the offset into the section,
	// whatever sh_addr says; in a linked one it is the address.
	uint64_t base = rel ? 0 : csh.sh_addr;
	j.run("code-section", true, [&] {
		if (csh.sh_type != SHT_PROGBITS || !(csh.sh_flags & SHF_EXECINSTR))
			f.bad(symbol + " does not lie in a code section");
	});
	if (rel) {
		j.run("code-section", false, [&] {
			if (csh.sh_flags != (SHF_ALLOC | SHF_EXECINSTR))
				f.bad(symbol + "'s section " + cs.name + " has flags " + hex(csh.sh_flags) +
					", not exactly alloc and execute");
			if (csh.sh_addralign < 4)
				f.bad(symbol + "'s section " + cs.name + " is aligned to " +
					std::to_string(csh.sh_addralign) + ", less than a word");
			if (s.st_value % 4)
				f.bad(symbol + " lies at " + hex(s.st_value) + " in " + cs.name +
					", not on a word");
		});
		j.run("no-data-no-got", false, [&] { check_company(f, secs, section); });
		// A linker script places an input section by its name, whatever
		// its flags: one named .got lands in the pages made read-only, not
		// executable, after relocation; one named .tdata in the TLS image.
		// Compilers put code in .text or .text.NAME, which every script
		// keeps as text.
		j.run("code-section", false, [&] {
			if (cs.name != ".text" && !starts(cs.name, ".text."))
				f.bad(symbol + "'s section " + cs.name +
					" is not named .text or .text.*, so a linker may place it "
					"elsewhere than the program's code");
		});
	}
	// Sizes are weighed against the section before anything is read or
	// made of that size.
	j.run("code-section", true, [&] {
		if (s.st_value < base || s.st_value - base > csh.sh_size ||
			s.st_size > csh.sh_size - (s.st_value - base))
			f.bad(symbol + " (" + hex(s.st_size) + " bytes at " + hex(s.st_value) +
				") runs past its section " + cs.name + " (" + hex(csh.sh_size) + " bytes)");
		if (s.st_size == 0 || s.st_size % 4)
			f.bad(symbol + " has size " + std::to_string(s.st_size));
	});
	if (!j.going())
		return {};
	uint64_t at = s.st_value - base;
	r.addr = uint32_t(s.st_value);
	r.align = uint32_t(csh.sh_addralign ? csh.sh_addralign : 1);
	r.section_start = uint32_t(base);
	r.section_size = uint32_t(csh.sh_size);

	std::vector<size_t> referenced; // symbols the code's relocations name
	j.run("well-formed", true, [&] {
		const uint8_t *bytes = static_cast<const uint8_t *>(contents(f, cs)->d_buf);
		r.code.assign(bytes + at, bytes + at + s.st_size);
		r.file_offset = csh.sh_offset + at;
		for (const Section &x : secs) {
			if ((x.sh.sh_type != SHT_RELA && x.sh.sh_type != SHT_REL) || x.sh.sh_info != section)
				continue;
			Elf_Data *d = contents(f, x);
			size_t n = x.sh.sh_size / x.sh.sh_entsize;
			for (size_t i = 0; i < n; i++) {
				GElf_Rela rela;
				GElf_Rel rl;
				bool ok = x.sh.sh_type == SHT_RELA ? gelf_getrela(d, int(i), &rela) != nullptr
								   : gelf_getrel(d, int(i), &rl) != nullptr;
				if (!ok)
					f.bad(x.name + ": relocation " + std::to_string(i) + ": " +
						elf_errmsg(-1));
				uint64_t off = x.sh.sh_type == SHT_RELA ? rela.r_offset : rl.r_offset;
				if (rel && off >= csh.sh_size)
					f.bad(x.name + ": relocation " + std::to_string(i) + " patches " +
						hex(off) + ", past the end of " + cs.name);
				r.relocations.push_back(uint32_t(off));
				referenced.push_back(x.sh.sh_type == SHT_RELA ? GELF_R_SYM(rela.r_info)
									      : GELF_R_SYM(rl.r_info));
			}
		}
	});
	if (!rel)
		return r;
	// The routine refers to nothing.  A name left undefined in the object
	// has a static link pull in whatever archive member defines it,
	// constructors and all, whether or not an instruction uses it; one
	// that the code's relocations use fails the proof already, by name.
	j.run("no-undefined-symbols", false, [&] {
		for (size_t i = 1; i < syms.size(); i++)
			if (syms[i].s.st_shndx == SHN_UNDEF &&
				std::find(referenced.begin(), referenced.end(), i) == referenced.end())
				f.bad("it refers to the undefined symbol " +
					(syms[i].name.empty() ? std::string("(no name)") : syms[i].name) +
					", which a link would pull in");
	});
	j.run("note-gnu-stack", false, [&] { check_stack_note(f, secs); });
	j.run("symtab-first-global", false, [&] { check_first_global(f, secs, syms); });
	return r;
}

} // namespace

Routine read_routine(const std::string &path, const std::string &symbol, ObjectType type)
{
	File f(path);
	Judge j(f, false);
	return examine(f, symbol, type, j);
}

std::vector<ShapeVerdict> judge_shape(const std::string &path)
{
	File f(path);
	Judge j(f, true);
	examine(f, ROUTINE, ObjectType::Relocatable, j);
	return j.verdicts();
}

std::string symbol_type_name(unsigned t)
{
	switch (t) {
	case STT_NOTYPE: return "NOTYPE";
	case STT_OBJECT: return "OBJECT";
	case STT_FUNC: return "FUNC";
	case STT_SECTION: return "SECTION";
	case STT_FILE: return "FILE";
	case STT_COMMON: return "COMMON";
	case STT_TLS: return "TLS";
	case STT_GNU_IFUNC: return "GNU_IFUNC";
	default: return std::to_string(t);
	}
}
