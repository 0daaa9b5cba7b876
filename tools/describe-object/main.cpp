/* SPDX-License-Identifier: MIT */
// describe-object OBJECT: what tests/check-object judges of an object, read
// with libelf, libdw and the project's capstone decoder, one record a fact
// (tools/ppc/records.h; docs/records.md gives every field).
// Unlike tools/ppc/elf.cpp, which refuses at once an object that could not
// be proven, this reads whatever ELF file it is given, of any class, byte
// order or machine, so that every check can say what is wrong with it.
//
//   elf        the header: class ("ELF32"), data ("big-endian"), type
//              ("REL"), machine ("PowerPC"); "elf" false for a file that
//              is no ELF, and then no other record follows but the shape's
//   section    index, type, size, flags (letters W A X M S I L O G T C E,
//              or "-"), info (sh_info, the section a REL or RELA section
//              applies to), name
//   symbol     bind, type, shndx (a number, or "UND", "ABS", "COM"),
//              value, size, name (may be empty)
//   comment    text: each string of a .comment section, the tools that
//              made the object
//   unit       name and dir: each compile unit's DW_AT_name and
//              DW_AT_comp_dir, relocated as a link would
//   die        level (1 or 2; the unit is 0), tag, name (its own DW_AT_name,
//              empty when it has none)
//   fde        start, end: each range the .eh_frame table covers, as
//              offsets into the code's section
//   shape      rule, verdict ("pass" or "fail"), why: each rule of the
//              shape an object must have to link as it reads, as
//              tools/ppc/elf.h lists them and the prover refuses the
//              object by them
//   insn       section, address, mnemonic (as capstone names it, ".long"
//              when it cannot), form and form_kind (the prover's form and
//              its kind: plain, load, store, branch, call, mtspr; "-" for
//              a word no form matches): each word of each code section,
//              of PowerPC objects only
//
// Numbers are JSON numbers.  Exits 2 when the file cannot be opened.
#include "decode.h"
#include "eh-frame.h"
#include "elf.h"
#include "hex.h"
#include "records.h"

#include <dwarf.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#include <gelf.h>
#include <libelf.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

void put(const Record &r) { std::fputs(r.text().c_str(), stdout); }

// The tags the checks name, and those a compiler puts beside them.
std::string tag_name(unsigned tag)
{
	switch (tag) {
	case DW_TAG_compile_unit: return "DW_TAG_compile_unit";
	case DW_TAG_partial_unit: return "DW_TAG_partial_unit";
	case DW_TAG_subprogram: return "DW_TAG_subprogram";
	case DW_TAG_formal_parameter: return "DW_TAG_formal_parameter";
	case DW_TAG_variable: return "DW_TAG_variable";
	case DW_TAG_lexical_block: return "DW_TAG_lexical_block";
	case DW_TAG_label: return "DW_TAG_label";
	case DW_TAG_inlined_subroutine: return "DW_TAG_inlined_subroutine";
	case DW_TAG_call_site: return "DW_TAG_call_site";
	case DW_TAG_GNU_call_site: return "DW_TAG_GNU_call_site";
	case DW_TAG_base_type: return "DW_TAG_base_type";
	case DW_TAG_typedef: return "DW_TAG_typedef";
	case DW_TAG_pointer_type: return "DW_TAG_pointer_type";
	case DW_TAG_reference_type: return "DW_TAG_reference_type";
	case DW_TAG_const_type: return "DW_TAG_const_type";
	case DW_TAG_volatile_type: return "DW_TAG_volatile_type";
	case DW_TAG_array_type: return "DW_TAG_array_type";
	case DW_TAG_subrange_type: return "DW_TAG_subrange_type";
	case DW_TAG_structure_type: return "DW_TAG_structure_type";
	case DW_TAG_union_type: return "DW_TAG_union_type";
	case DW_TAG_class_type: return "DW_TAG_class_type";
	case DW_TAG_member: return "DW_TAG_member";
	case DW_TAG_enumeration_type: return "DW_TAG_enumeration_type";
	case DW_TAG_enumerator: return "DW_TAG_enumerator";
	case DW_TAG_subroutine_type: return "DW_TAG_subroutine_type";
	case DW_TAG_namespace: return "DW_TAG_namespace";
	case DW_TAG_imported_declaration: return "DW_TAG_imported_declaration";
	case DW_TAG_imported_module: return "DW_TAG_imported_module";
	default: return "DW_TAG_0x" + hex_digits(tag);
	}
}

std::string section_type(uint32_t t)
{
	switch (t) {
	case SHT_NULL: return "NULL";
	case SHT_PROGBITS: return "PROGBITS";
	case SHT_SYMTAB: return "SYMTAB";
	case SHT_STRTAB: return "STRTAB";
	case SHT_RELA: return "RELA";
	case SHT_HASH: return "HASH";
	case SHT_DYNAMIC: return "DYNAMIC";
	case SHT_NOTE: return "NOTE";
	case SHT_NOBITS: return "NOBITS";
	case SHT_REL: return "REL";
	case SHT_DYNSYM: return "DYNSYM";
	case SHT_INIT_ARRAY: return "INIT_ARRAY";
	case SHT_FINI_ARRAY: return "FINI_ARRAY";
	case SHT_PREINIT_ARRAY: return "PREINIT_ARRAY";
	case SHT_GROUP: return "GROUP";
	default: return "0x" + hex_digits(t);
	}
}

std::string section_flags(uint64_t f)
{
	static const std::pair<uint64_t, char> letters[] = {{SHF_WRITE, 'W'}, {SHF_ALLOC, 'A'},
		{SHF_EXECINSTR, 'X'}, {SHF_MERGE, 'M'}, {SHF_STRINGS, 'S'}, {SHF_INFO_LINK, 'I'},
		{SHF_LINK_ORDER, 'L'}, {SHF_OS_NONCONFORMING, 'O'}, {SHF_GROUP, 'G'}, {SHF_TLS, 'T'},
		{SHF_COMPRESSED, 'C'}, {SHF_EXCLUDE, 'E'}};
	std::string s;
	for (const auto &l : letters)
		if (f & l.first)
			s += l.second;
	return s.empty() ? "-" : s;
}

std::string binding(unsigned b)
{
	switch (b) {
	case STB_LOCAL: return "LOCAL";
	case STB_GLOBAL: return "GLOBAL";
	case STB_WEAK: return "WEAK";
	case STB_GNU_UNIQUE: return "UNIQUE";
	default: return std::to_string(b);
	}
}

// The name of a special section index, or "" for an ordinary one.
std::string section_index(unsigned i)
{
	switch (i) {
	case SHN_UNDEF: return "UND";
	case SHN_ABS: return "ABS";
	case SHN_COMMON: return "COM";
	default: return "";
	}
}

struct Sections {
	std::map<size_t, GElf_Shdr> hdr;
	std::map<size_t, std::string> name;
};

Sections describe_sections(Elf *elf)
{
	Sections out;
	size_t names = 0;
	if (elf_getshdrstrndx(elf, &names) != 0)
		names = 0;
	for (Elf_Scn *scn = elf_nextscn(elf, nullptr); scn; scn = elf_nextscn(elf, scn)) {
		GElf_Shdr sh;
		if (!gelf_getshdr(scn, &sh))
			continue;
		size_t i = elf_ndxscn(scn);
		const char *n = names ? elf_strptr(elf, names, sh.sh_name) : nullptr;
		out.hdr[i] = sh;
		out.name[i] = n ? n : "<corrupt>";
		put(Record("section")
				.num("index", i)
				.str("type", section_type(sh.sh_type))
				.num("size", sh.sh_size)
				.str("flags", section_flags(sh.sh_flags))
				.num("info", sh.sh_info)
				.str("name", out.name[i]));
	}
	return out;
}

// Each string of .comment, where the compiler and assembler sign what they
// made: one "comment" line each, the empty ones left out.
void describe_comments(Elf *elf, const Sections &secs)
{
	for (const auto &x : secs.name) {
		if (x.second != ".comment")
			continue;
		Elf_Data *d = elf_getdata(elf_getscn(elf, x.first), nullptr);
		if (!d || !d->d_buf)
			continue;
		const char *p = static_cast<const char *>(d->d_buf), *end = p + d->d_size;
		while (p < end) {
			const void *z = std::memchr(p, 0, size_t(end - p));
			size_t n = z ? size_t(static_cast<const char *>(z) - p) : size_t(end - p);
			if (n)
				put(Record("comment").str("text", std::string(p, n)));
			p += n + 1;
		}
	}
}

// Every symbol of every symbol table, with its section index as a number
// for relocations to find.
std::map<size_t, GElf_Sym> describe_symbols(Elf *elf, const Sections &secs)
{
	std::map<size_t, GElf_Sym> table; // of the symbol table relocations use
	for (const auto &x : secs.hdr) {
		if (x.second.sh_type != SHT_SYMTAB)
			continue;
		Elf_Data *d = elf_getdata(elf_getscn(elf, x.first), nullptr);
		if (!d)
			continue;
		// Entries of the size the class gives, whatever sh_entsize says.
		size_t n = x.second.sh_size / gelf_fsize(elf, ELF_T_SYM, 1, EV_CURRENT);
		for (size_t i = 0; i < n; i++) {
			GElf_Sym s;
			if (!gelf_getsym(d, int(i), &s))
				break;
			table[i] = s;
			const char *name = elf_strptr(elf, x.second.sh_link, s.st_name);
			Record r("symbol");
			r.str("bind", binding(GELF_ST_BIND(s.st_info)))
				.str("type", symbol_type_name(GELF_ST_TYPE(s.st_info)));
			std::string special = section_index(s.st_shndx);
			if (special.empty())
				r.num("shndx", s.st_shndx);
			else
				r.str("shndx", special);
			put(r.num("value", s.st_value)
					.num("size", s.st_size)
					.str("name", name ? name : "<corrupt>"));
		}
	}
	return table;
}

// A relocatable object's debugging sections hold zeros where the linker
// will put offsets, so libdwfl reads the object as a link places it,
// relocations applied.
int no_separate_debuginfo(
	Dwfl_Module *, void **, const char *, Dwarf_Addr, const char *, const char *, GElf_Word, char **)
{
	return -1;
}

void describe_dwarf(const char *path)
{
	static const Dwfl_Callbacks callbacks = {
		nullptr, no_separate_debuginfo, dwfl_offline_section_address, nullptr};
	// libdwfl's session, ended once, however this returns.
	std::unique_ptr<Dwfl, void (*)(Dwfl *)> dwfl(dwfl_begin(&callbacks), dwfl_end);
	if (!dwfl)
		return;
	Dwfl_Module *mod = dwfl_report_offline(dwfl.get(), "object", path, -1);
	dwfl_report_end(dwfl.get(), nullptr, nullptr);
	Dwarf_Addr bias = 0;
	Dwarf *dbg = mod ? dwfl_module_getdwarf(mod, &bias) : nullptr;
	auto name = [](Dwarf_Die *d, unsigned at) {
		Dwarf_Attribute a;
		const char *s = dwarf_attr(d, at, &a) ? dwarf_formstring(&a) : nullptr;
		return std::string(s ? s : "");
	};
	Dwarf_CU *cu = nullptr;
	Dwarf_Die cudie, sub;
	uint8_t unit_type;
	Dwarf_Half version;
	while (dbg && dwarf_get_units(dbg, cu, &cu, &version, &unit_type, &cudie, &sub) == 0) {
		if (dwarf_tag(&cudie) != DW_TAG_compile_unit && dwarf_tag(&cudie) != DW_TAG_partial_unit)
			continue;
		put(Record("unit")
				.str("name", name(&cudie, DW_AT_name))
				.str("dir", name(&cudie, DW_AT_comp_dir)));
		Dwarf_Die one, two;
		for (int r = dwarf_child(&cudie, &one); r == 0; r = dwarf_siblingof(&one, &one)) {
			put(Record("die")
					.num("level", 1)
					.str("tag", tag_name(dwarf_tag(&one)))
					.str("name", name(&one, DW_AT_name)));
			for (int q = dwarf_child(&one, &two); q == 0; q = dwarf_siblingof(&two, &two))
				put(Record("die")
						.num("level", 2)
						.str("tag", tag_name(dwarf_tag(&two)))
						.str("name", name(&two, DW_AT_name)));
		}
	}
}

// The ranges .eh_frame describes.  A relocatable object's pc_begin is a
// relocation to the code's section: the range starts at its symbol's value
// plus the addend, as the link makes it, whether pc-relative or not.
void describe_eh_frame(
	Elf *elf, const GElf_Ehdr &eh, const Sections &secs, const std::map<size_t, GElf_Sym> &syms)
{
	for (const auto &x : secs.name) {
		if (x.second != ".eh_frame")
			continue;
		Elf_Data *d = elf_getdata(elf_getscn(elf, x.first), nullptr);
		if (!d || !d->d_buf)
			continue;
		std::map<uint64_t, uint64_t> relocated; // offset in .eh_frame -> S + A
		for (const auto &r : secs.hdr) {
			if ((r.second.sh_type != SHT_RELA && r.second.sh_type != SHT_REL) ||
				r.second.sh_info != x.first || !r.second.sh_entsize)
				continue;
			Elf_Data *rd = elf_getdata(elf_getscn(elf, r.first), nullptr);
			size_t n = rd ? r.second.sh_size / r.second.sh_entsize : 0;
			for (size_t i = 0; i < n; i++) {
				GElf_Rela a{};
				GElf_Rel l;
				if (r.second.sh_type == SHT_RELA ? !gelf_getrela(rd, int(i), &a)
								 : !gelf_getrel(rd, int(i), &l))
					break;
				if (r.second.sh_type == SHT_REL)
					a.r_offset = l.r_offset, a.r_info = l.r_info;
				auto s = syms.find(GELF_R_SYM(a.r_info));
				relocated[a.r_offset] =
					(s == syms.end() ? 0 : s->second.st_value) + uint64_t(a.r_addend);
			}
		}
		for (const FdeRange &r : fde_ranges(eh.e_ident, d, relocated))
			put(Record("fde").num("start", r.start).num("end", r.end));
	}
}

const char *kind_name(Kind k)
{
	switch (k) {
	case Kind::Plain: return "plain";
	case Kind::Load: return "load";
	case Kind::Store: return "store";
	case Kind::Branch: return "branch";
	case Kind::Call: return "call";
	case Kind::MoveToSpr: return "mtspr";
	}
	return "-";
}

// Every word of every code section as capstone decodes it.
void describe_code(Elf *elf, const Sections &secs)
{
	for (const auto &x : secs.hdr) {
		if (x.second.sh_type != SHT_PROGBITS || !(x.second.sh_flags & SHF_EXECINSTR))
			continue;
		Elf_Data *d = elf_getdata(elf_getscn(elf, x.first), nullptr);
		if (!d || !d->d_buf)
			continue;
		const uint8_t *b = static_cast<const uint8_t *>(d->d_buf);
		for (const Insn &in :
			decode(std::vector<uint8_t>(b, b + d->d_size), uint32_t(x.second.sh_addr))) {
			std::string op = in.text.substr(0, in.text.find(' '));
			put(Record("insn")
					.num("section", x.first)
					.num("address", in.addr)
					.str("mnemonic", op)
					.str("form", in.form ? in.form->name : "-")
					.str("form_kind", in.form ? kind_name(in.form->kind) : "-"));
		}
	}
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: describe-object OBJECT\n");
		return 2;
	}
	std::unique_ptr<ElfFile> opened;
	try {
		opened = std::make_unique<ElfFile>(argv[1]);
	} catch (const std::runtime_error &e) {
		std::fprintf(stderr, "describe-object: %s\n", e.what());
		return 2;
	}
	const ElfFile &f = *opened;
	for (const ShapeVerdict &v : judge_shape(argv[1]))
		put(Record("shape")
				.str("rule", v.rule)
				.str("verdict", v.why.empty() ? "pass" : "fail")
				.str("why", v.why));
	GElf_Ehdr eh;
	if (!f.elf || elf_kind(f.elf) != ELF_K_ELF || !gelf_getehdr(f.elf, &eh)) {
		put(Record("elf").flag("elf", false));
		return 0;
	}
	unsigned cls = eh.e_ident[EI_CLASS], data = eh.e_ident[EI_DATA];
	std::string type = eh.e_type == ET_REL ? "REL"
		: eh.e_type == ET_EXEC         ? "EXEC"
		: eh.e_type == ET_DYN          ? "DYN"
		: eh.e_type == ET_CORE         ? "CORE"
					       : std::to_string(eh.e_type);
	put(Record("elf")
			.flag("elf", true)
			.str("class",
				cls == ELFCLASS32           ? "ELF32"
					: cls == ELFCLASS64 ? "ELF64"
							    : "class-" + std::to_string(cls))
			.str("data",
				data == ELFDATA2MSB           ? "big-endian"
					: data == ELFDATA2LSB ? "little-endian"
							      : "data-" + std::to_string(data))
			.str("type", type)
			.str("machine",
				eh.e_machine == EM_PPC ? "PowerPC"
						       : "machine-" + std::to_string(eh.e_machine)));
	Sections secs = describe_sections(f.elf);
	describe_comments(f.elf, secs);
	std::map<size_t, GElf_Sym> syms = describe_symbols(f.elf, secs);
	describe_dwarf(argv[1]);
	describe_eh_frame(f.elf, eh, secs, syms);
	// The decoder knows 32-bit big-endian PowerPC alone.
	if (cls == ELFCLASS32 && data == ELFDATA2MSB && eh.e_machine == EM_PPC)
		describe_code(f.elf, secs);
	return 0;
}
