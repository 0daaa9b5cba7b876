/* SPDX-License-Identifier: MIT */
// The line table against the routine: every instruction has a row, every
// row of the routine names strnlen.cpp and a line of the function (from
// the subprogram's own line on), a statement's row starts an instruction,
// and the subprogram's range is the routine's.
#include "debug-checks.h"

#include "hex.h"

#include <algorithm>

std::vector<std::string> line_table_problems(
	const DebugInfo &d, const std::vector<uint32_t> &code, uint32_t entry, uint32_t end)
{
	std::vector<std::string> out = d.problems;
	if (d.low != entry || d.high != end)
		out.push_back("the subprogram spans [" + hex(d.low) + ", " + hex(d.high) +
			"), the routine [" + hex(entry) + ", " + hex(end) + ")");
	// Each instruction's row: the last before it in a sequence that has
	// not ended by it.
	std::vector<const LineRow *> row(code.size(), nullptr);
	const LineRow *prev = nullptr;
	for (const LineRow &l : d.lines) {
		if (prev)
			for (size_t i = 0; i < code.size(); i++)
				if (code[i] >= prev->addr && code[i] < l.addr)
					row[i] = prev;
		prev = l.end ? nullptr : &l;
		if (l.end)
			continue;
		bool inside = l.addr >= entry && l.addr < end;
		std::string at = "the row at " + hex(l.addr) + " (line " + std::to_string(l.line) + ")";
		if (!inside) {
			out.push_back(at + " lies outside the routine");
			continue;
		}
		std::string file = l.file.substr(l.file.rfind('/') + 1);
		if (file != "strnlen.cpp")
			out.push_back(at + " names " + l.file + ", not strnlen.cpp");
		// Line 0 is DWARF's own "no line", which a debugger shows as none.
		if (l.line != 0 && l.line < d.decl_line)
			out.push_back(
				at + " names a line before the function's, " + std::to_string(d.decl_line));
		if (l.stmt && std::find(code.begin(), code.end(), l.addr) == code.end())
			out.push_back(at + " starts a statement inside an instruction");
	}
	for (size_t i = 0; i < code.size(); i++)
		if (!row[i])
			out.push_back("no row covers the instruction at " + hex(code[i]));
	return out;
}
