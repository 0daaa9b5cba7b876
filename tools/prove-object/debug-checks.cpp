/* SPDX-License-Identifier: MIT */
// The debugging checks put together; see debug-checks.h.
#include "debug-checks.h"

#include <numeric>

// Sorts the debugging checks into those a path's state decides, returned as groups to discharge,
// and those it does not, returned as text. At an instruction the unwinding rules come first and
// the variables' locations after them; at a return only the locations are asked for.
std::vector<Group> DebugChecks::at_instruction(
	const PathState &st, uint32_t at, std::vector<std::string> &seen) const
{
	std::vector<Group> g = unwind_rules(*this, st, at);
	for (Group &x : variable_locations(*this, st, at, false, seen))
		g.push_back(std::move(x));
	return g;
}

std::vector<Group> DebugChecks::at_return(
	const PathState &st, uint32_t at, std::vector<std::string> &seen) const
{
	return variable_locations(*this, st, at, true, seen);
}

std::vector<std::pair<Property, std::string>> DebugChecks::statics(
	const std::vector<uint32_t> &code, uint32_t entry, uint32_t end) const
{
	std::vector<std::pair<Property, std::string>> out;
	// Joins the problems into one string: the first is taken as it is, so {"x", "y"} gives "x; y".
	auto join = [](const std::vector<std::string> &v) {
		return std::accumulate(
			v.begin(), v.end(), std::string(), [](const std::string &a, const std::string &b) {
				return a.empty() ? b : a + "; " + b;
			});
	};
	// Each property is reported at most once, and only when it has a problem.
	if (table.present && !table.coverage.empty())
		out.push_back({Property::UnwindCoversRoutine, join(table.coverage)});
	if (info.present) {
		std::vector<std::string> lines = line_table_problems(info, code, entry, end);
		if (!lines.empty())
			out.push_back({Property::LineTable, join(lines)});
	}
	return out;
}
