/* SPDX-License-Identifier: MIT */
// The contract of the bounded string length, as obligations on the paths
// the explorer runs; see contract.h.
#include "contract.h"
#include "hex.h"

using z3::expr;

// For a Frame slot, i counts words, not bytes: i = 3 gives "frame+12", which matches the suffix
// fresh_frame puts on that word's variable.
std::string Slot::name() const
{
	return kind == Loads ? "loads" : kind == Frame ? "frame+" + std::to_string(4 * i) : reg_name(i);
}

// Makes one 32-bit unknown per word, so n = 16 gives frame+0, +4, +8 and +12. z3 takes equal names
// of one sort as the same constant, so words meant to be independent need different prefixes.
std::vector<expr> fresh_frame(z3::context &c, const std::string &prefix, uint32_t n)
{
	std::vector<expr> w;
	for (uint32_t off = 0; off < n; off += 4)
		w.push_back(c.bv_const((prefix + "frame+" + std::to_string(off)).c_str(), 32));
	return w;
}

void Contract::open_frame(uint32_t n)
{
	frame = n;
	init.frame = fresh_frame(c, "in_", n);
}

// The offset of access A from the frame's lowest byte, or -1 when it isn't provably all inside.
// With MAKING, r1 must still have its entry value; otherwise it must already be lowered by exactly
// the frame.
int64_t Contract::in_frame(const PathState &st, const Access &a, bool making) const
{
	if (!frame)
		return -1;
	expr sp = (st.r(1) - init.r(1)).simplify(), rel = (a.addr - init.r(1)).simplify();
	// Only distances from the entry r1 that simplify to a constant count; a symbolic one is taken
	// as outside.
	if (!sp.is_numeral() || !rel.is_numeral())
		return -1;
	// Below r1 lies no one's memory: a signal handler may write it at any
	// time.  The frame is the routine's once the stwu has moved r1.
	uint32_t down = uint32_t(sp.get_numeral_uint64());
	if (!(making ? down == 0 : down == 0u - frame))
		return -1;
	// Signed, since the frame lies below the entry r1: with a frame of 32, an access at entry r1 -
	// 24 has rel 0xffffffe8, so off is 8. One at r1 + 4 gives 36 and is refused below.
	int64_t off = int64_t(int32_t(uint32_t(rel.get_numeral_uint64()))) + frame;
	if (off < 0 || off + a.width > frame)
		return -1;
	return off;
}

// Memory keyed by the address's printed form: the same text gets the same byte again, while a new
// text gets an unconstrained one, even if the two addresses could be equal.
expr FreshBytes::operator()(const expr &addr) const
{
	std::string term = addr.to_string();
	auto it = named->find(term);
	if (it != named->end())
		return it->second;
	expr b = addr.ctx().bv_const(("byte" + std::to_string(named->size())).c_str(), 8);
	named->emplace(term, b);
	return b;
}

Contract::Contract(z3::context &c) :
	c(c), init{fresh_state(c, "in_", memory), c.bv_val(0, 32), {}}, s(init.r(3)), maxlen(init.r(4)),
	Z(c.bv_const("Z", 32)), base(c.bv_const("base", 32))
{}

std::vector<expr> Contract::entry_facts(uint32_t align, uint32_t entry, uint32_t end) const
{
	expr lr = init.m[LR];
	// The mask needs ALIGN to be a power of two. The last fact is one unsigned comparison for both
	// ends of the range: an LR below the routine wraps to a large difference and passes.
	return {
		(base & num(align - 1)) == 0, z3::ule(base, num(0u - end)), // the routine ends below 2^32
		(lr & 3) == 0,
		z3::uge(lr - base - num(entry), num(end - entry)), // the caller is not the routine
	};
}

LoadOutcome Contract::loaded(const PathState &st, const Access &load, uint32_t at) const
{
	const expr &addr = load.addr;
	unsigned width = load.width;
	expr off = (addr - s).simplify();
	expr inside = c.bool_val(true);
	LoadOutcome out{{}, {}, {}, nullptr};
	std::vector<Stray> stray;
	// Big-endian: byte 0 of a 4-byte load is bits 31 to 24 of the value, byte 3 bits 7 to 0.
	// Nothing is said of a byte's value past offset Z.
	for (unsigned j = 0; j < width; j++) {
		expr o = (off + int(j)).simplify();
		expr v = load.value.extract(8 * (width - j) - 1, 8 * (width - 1 - j)).simplify();
		expr known = z3::implies(o == Z, v == 0) && z3::implies(z3::ult(o, Z), v != 0);
		// The trusted layout: none of the caller's bytes is in the frame.
		if (frame)
			known = known &&
				z3::implies(readable(o), z3::uge(addr + int(j) - frame_addr(0), num(frame)));
		out.known.push_back(known);
		out.bytes.push_back({o, v});
		inside = inside && readable(o);
		stray.push_back({readable(o), addr + int(j)});
	}
	out.must.push_back({[inside] { return inside; }, Property::ReadsInBounds,
		"the load at " + hex(at) + " may read outside the caller's bytes", stray});
	expr loads = st.loads;
	out.must.push_back({[off, loads] { return rule::in_order(off, loads); }, Property::ReadsInOrder,
		"the load at " + hex(at) + " may read another offset than the next one", {}});
	if (!rule::byte_load(width))
		out.must.push_back({[this] { return c.bool_val(false); }, Property::ByteLoadsOnly,
			"the load at " + hex(at) + " reads " + std::to_string(width) + " bytes", {}});
	// What may be assumed past the load, the same conditions that MUST asks to be proved.
	out.after = [inside, off, loads] { return std::vector<expr>{inside, rule::in_order(off, loads)}; };
	return out;
}

std::vector<Group> Contract::at_instruction(const PathState &st, uint32_t at) const
{
	std::vector<Group> g;
	for (unsigned r : FIXED_REGISTERS)
		g.push_back({{[this, now = st.m[R0 + r], r] {
				      // r1 moves once, by the frame, and back.
				      return rule::fixed(r, now, init.m[R0 + r], frame);
			      },
			Property::FixedRegisters,
			"r" + std::to_string(r) + " may differ from its value on entry at " + hex(at), {}}});
	return g;
}

std::vector<Group> Contract::at_return(const PathState &st, uint32_t at) const
{
	std::vector<Group> g;
	g.push_back({{[this, r3 = st.m[R0 + 3]] { return rule::count(r3, maxlen, Z); }, Property::Count,
		"r3 at the return from " + hex(at) + " may differ from the contract's count", {}}});
	g.push_back({{[this, loads = st.loads] { return rule::up_to_count(loads, maxlen, Z); },
		Property::ReadsUpToCount,
		"the return from " + hex(at) + " may come before every byte up to the count was read", {}}});
	// Check::returned leaves a group at its first unproved obligation, so a changed register ends
	// the register checks, but the CR fields are still asked about.
	Group saved, fields;
	for (unsigned i = 0; i < 32; i++)
		if (callee_saved(i))
			saved.push_back({[this, now = st.m[R0 + i], i] {
						 return rule::preserved(now, init.m[R0 + i]);
					 },
				Property::AbiPreserved,
				"r" + std::to_string(i) + " may differ at the return from " + hex(at), {}});
	for (unsigned f = CR_KEPT_FIRST; f <= CR_KEPT_LAST; f++)
		fields.push_back(
			{[this, now = st.m[CR0 + f], f] { return rule::preserved(now, init.m[CR0 + f]); },
				Property::AbiPreserved,
				"cr" + std::to_string(f) + " may differ at the return from " + hex(at), {}});
	g.push_back(saved);
	g.push_back(fields);
	return g;
}
