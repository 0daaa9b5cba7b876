/* SPDX-License-Identifier: MIT */
// The contract of the bounded string length, as obligations on the paths
// the explorer runs; see contract.h.
#include "contract.h"

#include <cstdio>

using z3::expr;

std::string
hex(uint32_t x)
{
	char b[16];
	std::snprintf(b, sizeof b, "0x%x", x);
	return b;
}

Contract::Contract(z3::context &c)
	: c(c), init(fresh_state(c, "in_")), s(init.r(3)), maxlen(init.r(4)), Z(c.bv_const("Z", 32)),
	  base(c.bv_const("base", 32))
{
	init.v[NLOADS] = num(0);
}

std::vector<expr>
Contract::entry_facts(uint32_t align, uint32_t entry, uint32_t end) const
{
	expr lr = init.v[LR];
	return {
		(base & num(align - 1)) == 0,
		z3::ule(base, num(0u - end)), // the routine ends below 2^32
		(lr & 3) == 0,
		z3::uge(lr - base - num(entry), num(end - entry)), // the caller is not the routine
	};
}

LoadOutcome
Contract::load(const State &st, const expr &addr, unsigned width, uint32_t at, unsigned &fresh) const
{
	expr off = (addr - s).simplify();
	expr inside = c.bool_val(true);
	LoadOutcome out{z3::expr(c), {}, {}, {}, nullptr};
	std::vector<Stray> stray;
	std::vector<expr> bytes;
	for (unsigned j = 0; j < width; j++) {
		expr o = (off + int(j)).simplify();
		expr v = c.bv_const(("byte" + std::to_string(fresh++)).c_str(), 8);
		out.known.push_back(z3::implies(o == Z, v == 0) && z3::implies(z3::ult(o, Z), v != 0));
		out.bytes.push_back({o, v});
		bytes.push_back(v);
		inside = inside && readable(o);
		stray.push_back({readable(o), addr + int(j)});
	}
	out.value = bytes[0];
	for (unsigned j = 1; j < width; j++)
		out.value = z3::concat(out.value, bytes[j]);
	out.must.push_back({[inside] { return inside; }, Property::ReadsInBounds,
		"the load at " + hex(at) + " may read outside the caller's bytes", stray});
	expr loads = st.v[NLOADS];
	out.must.push_back({[off, loads] { return off == loads; }, Property::ReadsInOrder,
		"the load at " + hex(at) + " may read another offset than the next one", {}});
	if (width != 1)
		out.must.push_back({[this] { return c.bool_val(false); }, Property::ByteLoadsOnly,
			"the load at " + hex(at) + " reads " + std::to_string(width) + " bytes", {}});
	out.after = [inside, off, loads] { return std::vector<expr>{inside, off == loads}; };
	return out;
}

std::vector<Group>
Contract::at_instruction(const State &st, uint32_t at) const
{
	std::vector<Group> g;
	for (unsigned r : FIXED_REGISTERS)
		g.push_back({{[this, now = st.v[R0 + r], r] { return now == init.v[R0 + r]; }, Property::FixedRegisters,
			"r" + std::to_string(r) + " may differ from its value on entry at " + hex(at), {}}});
	return g;
}

std::vector<Group>
Contract::at_return(const State &st, uint32_t at) const
{
	std::vector<Group> g;
	g.push_back({{[this, r3 = st.v[R0 + 3]] { return r3 == expected(); }, Property::Count,
		"r3 at the return from " + hex(at) + " may differ from the contract's count", {}}});
	g.push_back({{[this, loads = st.v[NLOADS]] { return loads == readable_length().extract(31, 0); },
		Property::ReadsUpToCount,
		"the return from " + hex(at) + " may come before every byte up to the count was read", {}}});
	Group saved, fields;
	for (unsigned i = 0; i < 32; i++)
		if (callee_saved(i))
			saved.push_back({[this, now = st.v[R0 + i], i] { return now == init.v[R0 + i]; }, Property::AbiPreserved,
				"r" + std::to_string(i) + " may differ at the return from " + hex(at), {}});
	for (unsigned f = CR_KEPT_FIRST; f <= CR_KEPT_LAST; f++)
		fields.push_back({[this, now = st.v[CR0 + f], f] { return now == init.v[CR0 + f]; }, Property::AbiPreserved,
			"cr" + std::to_string(f) + " may differ at the return from " + hex(at), {}});
	g.push_back(saved);
	g.push_back(fields);
	return g;
}
