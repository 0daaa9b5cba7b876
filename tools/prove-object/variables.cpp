/* SPDX-License-Identifier: MIT */
// The locations of s, maxlen and len, evaluated on a path's state wherever
// one covers the instruction, and held to what the source's variable
// holds there.  s and maxlen are never assigned: their values on entry.
// len counts the bytes found non-zero: with k bytes read so far (the
// proof's LOADS, which reads-in-order has as offsets 0 to k - 1), it is
// 0 before the first read, k - 1 or k after a non-zero byte (the
// increment may be pending), k - 1 after the zero byte, and at a return
// the count returned.
#include "debug-checks.h"

#include "hex.h"

using z3::expr;

std::vector<Group> variable_locations(const DebugChecks &d, const PathState &st, uint32_t at, bool returning,
	std::vector<std::string> &seen)
{
	const Contract &k = d.k;
	std::vector<Group> g;
	for (const Variable &v : d.info.vars) {
		if (returning && v.name != "len")
			continue;
		for (const Range &r : v.where) {
			bool whole = r.hi == ~0u;
			if (r.e.empty() ||
				(whole ? at < d.info.low || at >= d.info.high : at < r.lo || at >= r.hi))
				continue;
			DwValue x = dw_location_value(r.e, d.env(st, at));
			std::string where = "the location of " + v.name + " at " + hex(at) +
				(returning ? ", returning," : "");
			// Before the prologue's end a variable in memory is not
			// yet there, whatever the location says.
			if (x.memory && at < d.info.prologue_end)
				continue;
			if (!x.v) {
				g.push_back(
					{{[&k] { return k.c.bool_val(false); }, Property::VariableLocations,
						where + " cannot be evaluated: " + x.why, {}}});
				continue;
			}
			// A word of the frame not yet stored on the path, or
			// below r1 once the frame is released: the variable is
			// not there.
			if (x.absent)
				continue;
			seen.push_back(v.name);
			expr now = *x.v;
			// Its own term is its value: no obligation, whose terms
			// would only slow the solver's other queries.
			if (z3::eq(now,
				    v.name == "s"                ? k.s
					    : v.name == "maxlen" ? k.maxlen
					    : returning          ? st.r(3)
								 : now) &&
				(v.name != "len" || returning))
				continue;
			std::function<expr()> holds;
			if (v.name == "s")
				holds = [now, &k] { return now == k.s; };
			else if (v.name == "maxlen")
				holds = [now, &k] { return now == k.maxlen; };
			else if (returning)
				holds = [now, r3 = st.r(3)] { return now == r3; };
			else
				holds = [now, &k, n = st.loads] {
					expr last = n - 1;
					return z3::ite(n == 0, now == 0,
						z3::ite(z3::ult(last, k.Z), now == last || now == n,
							now == last));
				};
			g.push_back({{holds, Property::VariableLocations,
				where + " may hold another value than the source's " + v.name, {}}});
		}
	}
	return g;
}
