/* SPDX-License-Identifier: MIT */
// What the unwinding table and the debugging information must say of the
// routine, as obligations on the proof's paths: at each instruction, the
// table's rules (cfi.cpp) and the variables' locations (variables.cpp)
// evaluated on the path's state; at each return, the count's location.
// What needs no path, the table's coverage and the line table (lines.cpp),
// is checked once.  An object without a table or without debugging
// information has nothing here to check, and says so.
#ifndef PROVE_OBJECT_DEBUG_CHECKS_H
#define PROVE_OBJECT_DEBUG_CHECKS_H

#include "contract.h"
#include "debuginfo.h"
#include "dwarf-expr.h"

#include <set>

// What was checked on the proof's paths, for the report.
struct DebugCounts {
	std::set<uint32_t> unwind; // instructions whose rules were checked
	std::set<std::pair<uint32_t, std::string>> locations; // instruction, variable
};

class DebugChecks {
public:
	DebugChecks(const Contract &k, UnwindTable t, DebugInfo d) :
		k(k), table(std::move(t)), info(std::move(d))
	{}

	// The rules and locations at AT on ST; each location checked is
	// noted in SEEN, once the caller has discharged the groups.
	std::vector<Group> at_instruction(
		const PathState &st, uint32_t at, std::vector<std::string> &seen) const;
	// At a return from AT, the count's location holds the count.
	std::vector<Group> at_return(const PathState &st, uint32_t at, std::vector<std::string> &seen) const;
	// The failures that need no path: the table's coverage, the line
	// table, the subprogram, for the routine's instructions CODE.
	std::vector<std::pair<Property, std::string>> statics(
		const std::vector<uint32_t> &code, uint32_t entry, uint32_t end) const;

	const Contract &k;
	const UnwindTable table;
	const DebugInfo info;

	// The CFA the table gives at AT on ST, or why there is none.
	std::optional<z3::expr> cfa(const PathState &st, uint32_t at, std::string &why) const;
	DwEnv env(const PathState &st, uint32_t at) const;
};

// The groups of cfi.cpp and variables.cpp, which DebugChecks puts together.
std::vector<Group> unwind_rules(const DebugChecks &, const PathState &st, uint32_t at);
std::vector<Group> variable_locations(const DebugChecks &, const PathState &st, uint32_t at, bool returning,
	std::vector<std::string> &seen);
std::vector<std::string> line_table_problems(
	const DebugInfo &, const std::vector<uint32_t> &code, uint32_t entry, uint32_t end);

#endif
