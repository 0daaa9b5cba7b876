/* SPDX-License-Identifier: MIT */
// The unwinding table through libdw's CFI interface, the debugging
// information through libdwfl; see debuginfo.h.
#include "debuginfo.h"

#include "eh-frame.h"
#include "elf.h"
#include "hex.h"

#include <dwarf.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#include <gelf.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

// The index of the section that holds the routine's symbol, 0 for none.
size_t code_section(Elf *elf)
{
	// The first symbol of the routine's name in any SHT_SYMTAB section decides. A table whose
	// sh_entsize is 0 is passed over, as the count of its entries is a division by it.
	for (Elf_Scn *scn = elf_nextscn(elf, nullptr); scn; scn = elf_nextscn(elf, scn)) {
		GElf_Shdr sh;
		if (!gelf_getshdr(scn, &sh) || sh.sh_type != SHT_SYMTAB || !sh.sh_entsize)
			continue;
		Elf_Data *d = elf_getdata(scn, nullptr);
		for (size_t i = 0; d && i < sh.sh_size / sh.sh_entsize; i++) {
			GElf_Sym s;
			const char *n =
				gelf_getsym(d, int(i), &s) ? elf_strptr(elf, sh.sh_link, s.st_name) : nullptr;
			if (n && std::string(n) == ROUTINE)
				return s.st_shndx;
		}
	}
	return 0;
}

const char *section_name(Elf *elf, Elf_Scn *scn)
{
	size_t names;
	GElf_Shdr sh;
	if (elf_getshdrstrndx(elf, &names) != 0 || !gelf_getshdr(scn, &sh))
		return nullptr;
	return elf_strptr(elf, names, sh.sh_name);
}

// Copies the operations out of libdw's memory, so that the records outlive the frame or buffer
// they came from. The nested expression is left empty here; expr_of is the one that fills it.
DwExpr ops_of(const Dwarf_Op *ops, size_t n)
{
	DwExpr e;
	for (size_t i = 0; i < n; i++)
		e.push_back({ops[i].atom, ops[i].number, ops[i].number2, {}});
	return e;
}

// A relocatable object's .eh_frame holds zeros where the link puts each
// FDE's start, which libdw's CFI reader does not relocate: the relocations
// are applied here, to libelf's copy of the section, with the code's
// section at 0 and .eh_frame at its own sh_addr, 0, so that libdw reads
// the starts as offsets into the code's section.  Only the two kinds an
// FDE's start takes are known.
void relocate_eh_frame(Elf *elf, size_t eh, size_t code)
{
	Elf_Data *d = elf_getdata(elf_getscn(elf, eh), nullptr);
	if (!d || !d->d_buf)
		throw std::runtime_error(".eh_frame cannot be read");
	uint8_t *buf = static_cast<uint8_t *>(d->d_buf);
	for (Elf_Scn *scn = elf_nextscn(elf, nullptr); scn; scn = elf_nextscn(elf, scn)) {
		GElf_Shdr sh;
		// A relocation section names in sh_info the section it applies to. Sections of other types
		// use that field for other things, so a match alone is not enough and the type is tested
		// below.
		if (!gelf_getshdr(scn, &sh) || sh.sh_info != eh || !sh.sh_entsize)
			continue;
		if (sh.sh_type == SHT_REL)
			throw std::runtime_error(".eh_frame's relocations carry no addends (SHT_REL)");
		if (sh.sh_type != SHT_RELA)
			continue;
		Elf_Data *rd = elf_getdata(scn, nullptr);
		Elf_Data *sd = elf_getdata(elf_getscn(elf, sh.sh_link), nullptr);
		for (size_t i = 0; rd && i < sh.sh_size / sh.sh_entsize; i++) {
			GElf_Rela r;
			GElf_Sym s;
			if (!gelf_getrela(rd, int(i), &r) || !sd ||
				!gelf_getsym(sd, int(GELF_R_SYM(r.r_info)), &s))
				throw std::runtime_error(
					".eh_frame's relocation " + std::to_string(i) + " cannot be read");
			unsigned type = GELF_R_TYPE(r.r_info);
			// With the code's section taken to be at 0, an address in another section would pass
			// for an offset into the code's, so it is refused.
			if (s.st_shndx != code)
				throw std::runtime_error(".eh_frame is relocated at " +
					hex(uint32_t(r.r_offset)) +
					" against another section than the code's");
			// The sum is kept to 32 bits and may wrap. For R_PPC_REL32 with symbol and addend 0 at
			// offset 0x1c, v becomes 0xffffffe4; a reader that adds the field's place, 0x1c, gets
			// 0 back, the routine's offset.
			uint32_t v = uint32_t(s.st_value + uint64_t(r.r_addend));
			if (type == R_PPC_REL32)
				v -= uint32_t(r.r_offset);
			else if (type != R_PPC_ADDR32)
				throw std::runtime_error(".eh_frame is relocated at " +
					hex(uint32_t(r.r_offset)) + " by a relocation of type " +
					std::to_string(type));
			if (r.r_offset + 4 > d->d_size)
				throw std::runtime_error(
					".eh_frame's relocation " + std::to_string(i) + " lies past it");
			// The target is big-endian, so the high byte goes first: 0xffffffe4 is stored as ff ff
			// ff e4.
			for (unsigned j = 0; j < 4; j++)
				buf[r.r_offset + j] = uint8_t(v >> (24 - 8 * j));
		}
	}
}

// The registers whose rules the checks read: r0-r31, LR, CR0-CR7.
constexpr unsigned DW_LR = 65, DW_CR0 = 68;

} // namespace

// Coverage is checked twice, by the ranges the FDEs state and by looking up each word of the
// section. What covers too much or too little is collected in t.coverage and the reading goes on;
// what cannot be read at all throws.
UnwindTable read_unwind_table(const std::string &path, uint32_t entry, uint32_t end, uint32_t section_size)
{
	UnwindTable t;
	ElfFile f(path);
	size_t eh = 0, code = code_section(f.elf);
	for (Elf_Scn *scn = elf_nextscn(f.elf, nullptr); scn; scn = elf_nextscn(f.elf, scn)) {
		const char *n = section_name(f.elf, scn);
		if (n && std::string(n) == ".eh_frame")
			eh = elf_ndxscn(scn);
	}
	// Index 0 is ELF's reserved null section, so it can stand for none. The table returned then
	// has present false and no coverage problems.
	if (!eh)
		return t;
	t.present = true;
	// This has to come before fde_ranges and dwarf_getcfi_elf, which take the starts from the
	// section data changed here.
	relocate_eh_frame(f.elf, eh, code);
	// No FDE but the routine's: one that covers other words, of this
	// section or past it, describes code it does not know.
	GElf_Ehdr eh_hdr;
	if (!gelf_getehdr(f.elf, &eh_hdr))
		throw std::runtime_error("the ELF header cannot be read");
	for (const FdeRange &r : fde_ranges(eh_hdr.e_ident, elf_getdata(elf_getscn(f.elf, eh), nullptr)))
		if (r.start != entry || r.end != end)
			t.coverage.push_back("an FDE covers [" + hex(uint32_t(r.start)) + ", " +
				hex(uint32_t(r.end)) + "), not the routine's [" + hex(entry) + ", " +
				hex(end) + ")");
	Dwarf_CFI *cfi = dwarf_getcfi_elf(f.elf);
	if (!cfi)
		throw std::runtime_error(std::string(".eh_frame: ") + dwarf_errmsg(-1));
	// Goes by 4, the size of a PowerPC instruction, and over the whole section rather than the
	// routine, so that a word outside it that has an FDE is found too.
	for (uint32_t a = 0; a < section_size; a += 4) {
		Dwarf_Frame *fr = nullptr;
		bool covered = dwarf_cfi_addrframe(cfi, a, &fr) == 0;
		bool inside = a >= entry && a < end;
		if (!covered) {
			if (inside)
				t.coverage.push_back("no FDE covers " + hex(a));
			continue;
		}
		// The frame is allocated by libdw and is the caller's to free; the owner frees it on the
		// continue and on the throws below as well.
		std::unique_ptr<Dwarf_Frame, void (*)(void *)> own(fr, std::free);
		Dwarf_Addr lo, hi;
		bool signal;
		int ra = dwarf_frame_info(fr, &lo, &hi, &signal);
		if (!inside) {
			t.coverage.push_back("an FDE covers " + hex(a) + ", outside the routine");
			continue;
		}
		// A row spans all the addresses that share its rules, so one that reaches beyond the
		// routine is reported again at each of its words inside.
		if (lo < entry || hi > end)
			t.coverage.push_back("the table's row at " + hex(a) + " spans [" + hex(uint32_t(lo)) +
				", " + hex(uint32_t(hi)) + "), beyond the routine's [" + hex(entry) + ", " +
				hex(end) + ")");
		CfiRow row;
		// A failure becomes ~0u, which is no register's number, so it cannot be taken for a real
		// column.
		row.ra = ra < 0 ? ~0u : unsigned(ra);
		Dwarf_Op *ops;
		size_t n;
		// On failure the row's cfa stays empty, which is how CfiRow says that the table gives
		// none.
		if (dwarf_frame_cfa(fr, &ops, &n) == 0)
			row.cfa = ops_of(ops, n);
		std::vector<unsigned> regs;
		for (unsigned r = 0; r < 32; r++)
			regs.push_back(r);
		regs.push_back(DW_LR);
		for (unsigned c = 0; c < 8; c++)
			regs.push_back(DW_CR0 + c);
		for (unsigned r : regs) {
			// libdw may build a short rule in mem and point o at it, so the operations must be
			// copied, as ops_of does, before mem goes out of scope.
			Dwarf_Op mem[3];
			Dwarf_Op *o = nullptr;
			size_t no = 0;
			if (dwarf_frame_register(fr, int(r), mem, &o, &no) != 0)
				throw std::runtime_error("libdw cannot give register " + std::to_string(r) +
					"'s rule at " + hex(a) + ": " + dwarf_errmsg(-1));
			RegRule rule;
			// With no operations, libdw tells the two remaining cases apart by the pointer: null
			// means the register keeps its value, non-null that its rule is undefined.
			rule.kind = no ? RegRule::Expression : o ? RegRule::Undefined : RegRule::SameValue;
			rule.e = ops_of(o, no);
			row.regs[r] = rule;
		}
		// Only words that are both covered and inside the routine get here; a reader of t.at must
		// expect the others to be missing.
		t.at[a] = row;
	}
	return t;
}

namespace {

int no_separate_debuginfo(
	Dwfl_Module *, void **, const char *, Dwarf_Addr, const char *, const char *, GElf_Word, char **)
{
	// Says that no separate file was found, so that only the object's own debugging information is
	// used.
	return -1;
}

// An expression as libdw gives it, each DW_OP_entry_value's own expression
// read with it.
DwExpr expr_of(Dwarf_Attribute *attr, const Dwarf_Op *ops, size_t n)
{
	DwExpr e;
	for (size_t i = 0; i < n; i++) {
		DwOp op{ops[i].atom, ops[i].number, ops[i].number2, {}};
		if (op.atom == DW_OP_entry_value || op.atom == DW_OP_GNU_entry_value) {
			Dwarf_Attribute inner;
			Dwarf_Op *io;
			size_t in;
			// An entry value's operand is a block with an expression of its own; libdw gives it as
			// an attribute, which is then read like the outer one, to any depth.
			if (dwarf_getlocation_attr(attr, &ops[i], &inner) != 0 ||
				dwarf_getlocation(&inner, &io, &in) != 0)
				throw std::runtime_error(
					"libdw cannot read a DW_OP_entry_value's expression");
			op.sub = expr_of(&inner, io, in);
		}
		e.push_back(op);
	}
	return e;
}

// Every range of ATTR's location description, as offsets from BASE.
std::vector<Range> ranges_of(Dwarf_Attribute *attr, Dwarf_Addr text)
{
	std::vector<Range> out;
	Dwarf_Addr base, lo, hi;
	Dwarf_Op *ops;
	size_t n;
	// Each call returns the offset to hand to the next one. The addresses come with the base
	// already added, so only TEXT is taken off: with TEXT at 0x10000, a range from 0x10008 starts
	// at 8.
	for (ptrdiff_t off = 0; (off = dwarf_getlocations(attr, off, &base, &lo, &hi, &ops, &n)) > 0;) {
		// An expression for the whole scope comes as [0, -1).
		if (lo == 0 && hi == Dwarf_Addr(-1))
			out.push_back({0, ~0u, expr_of(attr, ops, n)});
		else
			out.push_back({uint32_t(lo - text), uint32_t(hi - text), expr_of(attr, ops, n)});
	}
	return out;
}

// Variables of nested lexical blocks go into the same flat list, so a name can occur more than
// once. Other nested entries, such as inlined subroutines, are not entered.
void find_variables(Dwarf_Die *scope, Dwarf_Addr text, DebugInfo &d)
{
	Dwarf_Die c;
	for (int r = dwarf_child(scope, &c); r == 0; r = dwarf_siblingof(&c, &c)) {
		int tag = dwarf_tag(&c);
		if (tag == DW_TAG_lexical_block) {
			find_variables(&c, text, d);
			continue;
		}
		if (tag != DW_TAG_formal_parameter && tag != DW_TAG_variable)
			continue;
		const char *name = dwarf_diename(&c);
		std::string nm = name ? name : "";
		if (nm != "s" && nm != "maxlen" && nm != "len")
			continue;
		Variable v{nm, {}};
		Dwarf_Attribute a;
		// A variable with no location is still recorded, with no ranges, so that it differs from
		// one the subprogram does not have.
		if (dwarf_attr(&c, DW_AT_location, &a))
			v.where = ranges_of(&a, text);
		d.vars.push_back(v);
	}
}

} // namespace

// Finds the subprogram that overlaps the routine, takes its range, frame base and variables, and
// then the line table of its unit. Problems of the description are collected in d.problems.
DebugInfo read_debug_info(const std::string &path, uint32_t entry, uint32_t end)
{
	DebugInfo d;
	static const Dwfl_Callbacks callbacks = {
		nullptr, no_separate_debuginfo, dwfl_offline_section_address, nullptr};
	// Ends the session on every way out, the throws included. What libdw hands out dies with it,
	// so the records keep copies.
	std::unique_ptr<Dwfl, void (*)(Dwfl *)> dwfl(dwfl_begin(&callbacks), dwfl_end);
	if (!dwfl)
		throw std::runtime_error("libdwfl cannot begin");
	Dwfl_Module *mod = dwfl_report_offline(dwfl.get(), "object", path.c_str(), -1);
	dwfl_report_end(dwfl.get(), nullptr, nullptr);
	if (!mod)
		throw std::runtime_error(std::string("libdwfl cannot read the object: ") + dwfl_errmsg(-1));
	// libdwfl lays the sections out as a link would and relocates the
	// debugging information to match: an address less the code section's
	// place is an offset into it.
	GElf_Addr ebias;
	Elf *elf = dwfl_module_getelf(mod, &ebias);
	GElf_Shdr sh;
	size_t code = elf ? code_section(elf) : 0;
	if (!code || !gelf_getshdr(elf_getscn(elf, code), &sh))
		throw std::runtime_error("libdwfl cannot find the routine's section");
	Dwarf_Addr text = sh.sh_addr, bias;
	Dwarf *dbg = dwfl_module_getdwarf(mod, &bias);
	if (!dbg)
		return d;
	// Takes the section's place into the DWARF's own address space, so that every address read
	// below needs only text subtracted.
	text -= bias;
	Dwarf_CU *cu = nullptr;
	Dwarf_Die cudie, sub;
	uint8_t unit_type;
	Dwarf_Half version;
	while (dwarf_get_units(dbg, cu, &cu, &version, &unit_type, &cudie, &sub) == 0) {
		Dwarf_Die c;
		bool mine = false;
		for (int r = dwarf_child(&cudie, &c); r == 0; r = dwarf_siblingof(&c, &c)) {
			Dwarf_Addr lo, hi;
			// A declaration, or a subprogram that was only inlined, has no such range and
			// describes no code of its own.
			if (dwarf_tag(&c) != DW_TAG_subprogram || dwarf_lowpc(&c, &lo) != 0 ||
				dwarf_highpc(&c, &hi) != 0)
				continue;
			// Skips what does not overlap: for a routine at [0, 0x40), a subprogram at [0x40,
			// 0x80) is out. The subtraction is unsigned, so one that starts below the section
			// wraps to a large offset and is out too.
			if (lo - text >= end || hi - text <= entry)
				continue;
			if (d.present) {
				d.problems.push_back("a second subprogram covers the routine");
				continue;
			}
			d.present = mine = true;
			d.low = uint32_t(lo - text), d.high = uint32_t(hi - text);
			Dwarf_Attribute a;
			Dwarf_Word line;
			if (dwarf_attr(&c, DW_AT_decl_line, &a) && dwarf_formudata(&a, &line) == 0)
				d.decl_line = int(line);
			if (dwarf_attr(&c, DW_AT_frame_base, &a)) {
				std::vector<Range> fb = ranges_of(&a, text);
				// A location list would need a choice at each instruction, while frame_base holds
				// one expression. It stays empty when this is refused.
				if (fb.size() != 1 || fb[0].hi != ~0u)
					d.problems.push_back(
						"the frame base is not one expression for the whole routine");
				else
					d.frame_base = fb[0].e;
			}
			find_variables(&c, text, d);
		}
		// Only the unit that gave the subprogram has its line table read.
		if (!mine)
			continue;
		Dwarf_Lines *lines;
		size_t n;
		if (dwarf_getsrclines(&cudie, &lines, &n) != 0) {
			d.problems.push_back("the unit's line table cannot be read");
			continue;
		}
		for (size_t i = 0; i < n; i++) {
			Dwarf_Line *l = dwarf_onesrcline(lines, i);
			Dwarf_Addr a;
			int no;
			bool stmt, last, pro;
			const char *file = dwarf_linesrc(l, nullptr, nullptr);
			if (dwarf_lineaddr(l, &a) != 0 || dwarf_lineno(l, &no) != 0 ||
				dwarf_linebeginstatement(l, &stmt) != 0 ||
				dwarf_lineendsequence(l, &last) != 0 || dwarf_lineprologueend(l, &pro) != 0)
				throw std::runtime_error(
					"libdw cannot read the line table's row " + std::to_string(i));
			d.lines.push_back({uint32_t(a - text), file ? file : "", no, stmt, last, pro});
		}
		// ~0u means not found yet. With statements at 0, 8 and 12 and a mark on 12, the prologue
		// ends at 12; without the mark it ends at 8, as 0 is the entry; with neither it ends at
		// d.low.
		uint32_t marked = ~0u, past = ~0u;
		for (const LineRow &l : d.lines) {
			if (l.prologue_end && marked == ~0u)
				marked = l.addr;
			// An end-of-sequence row gives the address past the last instruction, so it is no
			// statement to stop at.
			if (l.stmt && !l.end && l.addr > d.low && past == ~0u)
				past = l.addr;
		}
		d.prologue_end = marked != ~0u ? marked : past != ~0u ? past : d.low;
	}
	return d;
}
