/* SPDX-License-Identifier: MIT */
// The unwinding table's rules at an instruction, each evaluated on the
// path's state and held to what the caller's frame was on entry: the CFA
// is the caller's r1, the return address the caller's LR, and each
// register the caller keeps is recovered as it was.
#include "debug-checks.h"

#include "abi.h"
#include "hex.h"

using z3::expr;

namespace {

constexpr unsigned DW_LR = 65, DW_CR0 = 68;

// The caller's value of DWARF register R as RULE recovers it on ST.  libdw
// gives a register with no rule the ABI's default, undefined for the CR
// fields, which an unwinder takes as lost; a register the caller keeps
// must then hold its own value, as for "same value".  The return address
// may not be lost.
DwValue recovered(const DebugChecks &d, const PathState &st, uint32_t at, unsigned r, const RegRule &rule)
{
	if (rule.kind == RegRule::Undefined && r == DW_LR)
		return {std::nullopt, dw_register_name(r) + "'s rule is undefined"};
	if (rule.kind != RegRule::Expression) {
		DwExpr self{{uint8_t(r < 32 ? 0x50 + r : 0x90), r, 0, {}}}; // DW_OP_regN, DW_OP_regx
		return dw_location_value(self, d.env(st, at));
	}
	return dw_location_value(rule.e, d.env(st, at));
}

// Adds to G that V is WANT, unless it is WANT's own term: most rules, at
// most instructions, give a register the routine never touches, and the
// terms an obligation would make only slow the solver's other queries.
void held(Group &g, const DwValue &v, const expr &want, Property p, const std::string &what)
{
	if (!v.v)
		g.push_back({[&c = want.ctx()] { return c.bool_val(false); }, p,
			what + " cannot be evaluated: " + v.why, {}});
	else if (!z3::eq(*v.v, want))
		g.push_back({[now = *v.v, want] { return now == want; }, p,
			what + " may differ from its value on entry", {}});
}

} // namespace

std::optional<expr> DebugChecks::cfa(const PathState &st, uint32_t at, std::string &why) const
{
	auto row = table.at.find(at);
	if (row == table.at.end() || row->second.cfa.empty()) {
		why = "the table gives no CFA at " + hex(at);
		return std::nullopt;
	}
	DwEnv e{k, st, nullptr, nullptr};
	DwValue v = dw_expression_value(row->second.cfa, e);
	if (!v.v)
		why = "the CFA rule at " + hex(at) + ": " + v.why;
	return v.v;
}

DwEnv DebugChecks::env(const PathState &st, uint32_t at) const
{
	return {k, st, [this, &st, at](std::string &why) { return cfa(st, at, why); },
		info.frame_base.empty() ? nullptr : &info.frame_base};
}

std::vector<Group> unwind_rules(const DebugChecks &d, const PathState &st, uint32_t at)
{
	auto it = d.table.at.find(at);
	if (it == d.table.at.end())
		return {};
	const CfiRow &row = it->second;
	const Contract &k = d.k;
	std::vector<Group> g;
	std::string why;
	std::optional<expr> cfa = d.cfa(st, at, why);
	Group first, ra, saved;
	held(first, {cfa, why}, k.init.r(1), Property::UnwindCfa, "the CFA at " + hex(at));
	auto rule = [&](unsigned r) {
		auto x = row.regs.find(r);
		return x == row.regs.end() ? RegRule{} : x->second;
	};
	if (row.ra != DW_LR)
		held(ra,
			{std::nullopt, "the return address is column " + std::to_string(row.ra) + ", not lr"},
			k.init.m[LR], Property::UnwindReturnAddress, "the return address at " + hex(at));
	else
		held(ra, recovered(d, st, at, DW_LR, rule(DW_LR)), k.init.m[LR],
			Property::UnwindReturnAddress, "the return address at " + hex(at));
	for (unsigned r = 2; r < 32; r++)
		if (callee_saved(r))
			held(saved, recovered(d, st, at, r, rule(r)), k.init.r(r),
				Property::UnwindSavedRegisters,
				"the caller's r" + std::to_string(r) + " at " + hex(at));
	for (unsigned f = CR_KEPT_FIRST; f <= CR_KEPT_LAST; f++) {
		RegRule ru = rule(DW_CR0 + f);
		DwValue v{st.m[CR0 + f], ""};
		// A saved CR is the whole word: the field is its own 4 bits of it.
		if (ru.kind == RegRule::Expression) {
			v = dw_location_value(ru.e, d.env(st, at));
			if (v.v)
				v.v = v.v->extract(31 - 4 * f, 28 - 4 * f).simplify();
		}
		held(saved, v, k.init.m[CR0 + f], Property::UnwindSavedRegisters,
			"the caller's cr" + std::to_string(f) + " at " + hex(at));
	}
	for (Group *x : {&first, &ra, &saved})
		if (!x->empty())
			g.push_back(*x);
	return g;
}
