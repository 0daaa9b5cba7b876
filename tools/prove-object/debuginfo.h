/* SPDX-License-Identifier: MIT */
// What the object's unwinding table and debugging information say of the
// routine, read once with libdw into plain records, addresses as offsets
// into the code's section like Insn::addr.  The checks of what they say
// (cfi.h, lines.h, variables.h) run on these records and the proof's
// states; nothing else here reads DWARF.
#ifndef PROVE_OBJECT_DEBUGINFO_H
#define PROVE_OBJECT_DEBUGINFO_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One DWARF expression operation as libdw decodes it; SUB is the
// expression a DW_OP_entry_value carries.
struct DwOp {
	uint8_t atom;
	uint64_t number = 0, number2 = 0;
	std::vector<DwOp> sub;
};
using DwExpr = std::vector<DwOp>;
std::string op_name(uint8_t atom);

// A register's rule at one instruction, as dwarf_frame_register gives it.
struct RegRule {
	enum Kind { Undefined, SameValue, Expression } kind = SameValue;
	DwExpr e; // a location description over the CFA
};

// The unwinding table at one instruction.
struct CfiRow {
	DwExpr cfa; // empty when the table gives none
	unsigned ra = 0; // the return address's column
	std::map<unsigned, RegRule> regs; // DWARF register numbers
};

struct UnwindTable {
	bool present = false; // the object has an .eh_frame
	std::map<uint32_t, CfiRow> at; // each of the routine's words an FDE covers
	std::vector<std::string> coverage; // what covers too little or too much
};

struct LineRow {
	uint32_t addr;
	std::string file;
	int line;
	bool stmt, end, prologue_end;
};

struct Range {
	uint32_t lo, hi; // [lo, hi)
	DwExpr e;
};

struct Variable {
	std::string name;
	std::vector<Range> where; // one range for all the routine for DW_AT_location's expression
};

struct DebugInfo {
	bool present = false; // the object has a .debug_info with the routine's subprogram
	std::vector<std::string> problems; // what the subprogram itself gets wrong
	uint32_t low = 0, high = 0; // the subprogram's range
	int decl_line = 0;
	DwExpr frame_base;
	// Where the prologue ends: the first row marked so, else the first
	// statement's row past the entry.  Before it a variable kept in memory
	// is not there yet, as a debugger that stops past the prologue has it.
	uint32_t prologue_end = 0;
	std::vector<LineRow> lines; // the unit's rows for the routine's section
	std::vector<Variable> vars; // s, maxlen and len, where the subprogram has them
};

struct Debugging {
	UnwindTable table;
	DebugInfo info;
};

// Reads PATH's table for the routine at [ENTRY, END) of a code section of
// SECTION_SIZE bytes.  Throws std::runtime_error when libdw cannot read it.
UnwindTable read_unwind_table(const std::string &path, uint32_t entry, uint32_t end, uint32_t section_size);
DebugInfo read_debug_info(const std::string &path, uint32_t entry, uint32_t end);

#endif
