/* SPDX-License-Identifier: MIT */
// The contract of pelkns_strnlen, the only place in the prover that knows
// which routine it proves.  The inputs are s, maxlen, the offset Z of the
// first zero byte (bytes before it non-zero, the byte at Z zero, nothing
// known past it) and the caller's registers.  The caller vouches for
// offsets i with i < maxlen and i <= Z; that is the readable range whether
// or not a zero lies before the bound.  What each load and each return
// must satisfy is given here as lists of obligations, which the explorer
// discharges in order.
#ifndef PROVE_OBJECT_CONTRACT_H
#define PROVE_OBJECT_CONTRACT_H

#include "properties.h"

#include "abi.h"
#include "hex.h"
#include "semantics.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What the ABI has no routine change at any instruction, since a signal
// handler runs on r1 and the thread's code reads r2 and r13 at any time.
constexpr unsigned FIXED_REGISTERS[] = {1, 2, 13};

// The contract's rules, each written once over either domain: z3 terms,
// for the obligations the proof discharges, and numbers (Num), for the
// judge of a counterexample's run.  Z is the offset of the first zero
// byte; a width names its constants' size, as z3 needs it.
namespace rule {
template <class W> W constant(const W &like, uint64_t v, unsigned bits);
template <> inline Num constant(const Num &, uint64_t v, unsigned bits) { return Num(v, bits); }
template <> inline z3::expr constant(const z3::expr &like, uint64_t v, unsigned bits)
{
	return like.ctx().bv_val(v, bits);
}

// count: the count the contract gives, the offset of the first zero or
// the bound, whichever is smaller.
template <class W> W expected(const W &maxlen, const W &Z) { return ite(ult(Z, maxlen), Z, maxlen); }
template <class W> auto count(const W &r3, const W &maxlen, const W &Z) { return r3 == expected(maxlen, Z); }
// reads-in-bounds: offset I is one the caller vouches for.
template <class W> auto readable(const W &i, const W &maxlen, const W &Z)
{
	return ult(i, maxlen) && ule(i, Z);
}
// How many bytes the caller vouches for, in 64 bits: maxlen may be 2^32 - 1.
template <class W> W readable_length(const W &maxlen, const W &Z)
{
	return ite(ult(Z, maxlen), zext(Z, 32) + 1, zext(maxlen, 32));
}
// reads-in-order: a load takes the next offset, LOADS the bytes read before it.
template <class W> auto in_order(const W &off, const W &loads) { return off == loads; }
// byte-loads-only.
inline bool byte_load(unsigned width) { return width == 1; }
// reads-up-to-count: every byte up to the count was read at a return.
template <class W> auto up_to_count(const W &loads, const W &maxlen, const W &Z)
{
	return loads == readable_length(maxlen, Z).extract(31, 0);
}
// abi-preserved: a register or CR field the caller keeps, at a return.
template <class W> auto preserved(const W &now, const W &was) { return now == was; }
// fixed-registers: r1, r2 and r13 as on entry, but for r1's one move by a
// frame of FRAME bytes; and the frame's back chain the caller's r1.
template <class W> auto fixed(unsigned r, const W &now, const W &was, uint32_t frame)
{
	return r == 1 && frame ? now == was || now == was - constant(was, frame, 32) : now == was;
}
template <class W> auto back_chain(const W &word, const W &r1_entry) { return word == r1_entry; }
// returns-to-caller: a branch through a register goes to the caller's LR,
// an offset into the code section at BASE.
template <class W> auto home(const W &lr, const W &base) { return (lr - base) & constant(lr, ~3u, 32); }
template <class W> auto returns(const W &target, const W &lr, const W &base)
{
	return target == home(lr, base);
}
// time-bound: a path that ran TIME instructions (64 bits) and read LOADS
// bytes ran at most A + B * LOADS.  In 64 bits: a run reads fewer than 2^32
// bytes, B and A are small, and nothing wraps on a run.
inline z3::expr within_time(const z3::expr &time, const z3::expr &loads, uint64_t a, uint64_t b)
{
	z3::context &c = time.ctx();
	return z3::ule(time, c.bv_val(a, 64) + c.bv_val(b, 64) * z3::zext(loads, 32));
}
// The same of a loop's head H after any number of iterations from its
// entry E: at most B instructions for each byte read since.  H's time is
// below 2^62, so that no side wraps in 64 bits: a head whose count wrapped
// would meet the bound in name only.
inline z3::expr within_loop_time(const z3::expr &h_time, const z3::expr &h_loads, const z3::expr &e_time,
	const z3::expr &e_loads, uint64_t b)
{
	z3::context &c = h_time.ctx();
	z3::expr B = c.bv_val(b, 64);
	return z3::ult(h_time, c.bv_val(uint64_t(1) << 62, 64)) &&
		z3::ule(h_time + B * z3::zext(e_loads, 32), e_time + B * z3::zext(h_loads, 32));
}
// What shows within_loop_time of a loop's head after one more iteration
// from the same of the head before it, at H_TIME with H_LOADS read, with
// no product for the solver to reason through: the iteration ran N
// instructions and read D bytes, numbers, with N <= B * D, and B below
// 2^29, so that B times a count of 32 bits stays below 2^61.  Then, with
// the entry's E_TIME below 2^63, the count of loads not wrapping in the
// iteration and the new time below 2^62, no side of the old bound or the
// new wraps, and the new is the old with N added on the left and B * D on
// the right.  False where the numbers do not allow it.
inline z3::expr loop_time_kept(const z3::expr &h_time, const z3::expr &h_loads, uint64_t n, uint64_t d,
	const z3::expr &e_time, uint64_t b)
{
	z3::context &c = h_time.ctx();
	if (b >= uint64_t(1) << 29 || d >= uint64_t(1) << 32 || n > b * d)
		return c.bool_val(false);
	return z3::ule(h_loads, c.bv_val(0xffffffffu - d, 32)) &&
		z3::ult(h_time + c.bv_val(n, 64), c.bv_val(uint64_t(1) << 62, 64)) &&
		z3::ult(e_time, c.bv_val(uint64_t(1) << 63, 64));
}
// What shows within_time of a path that ran R instructions and read D
// bytes, numbers, since a loop's head at H_LOADS read, from what the loop
// says of the head: within_loop_time at B_LOOP instructions a byte from
// its entry's E_TIME and E_LOADS, E_LOADS a number when KNOWN (else only
// 0 is known of it).  With B_LOOP <= B < 2^29, A and R below 2^61, the
// count of loads not wrapping since the head and E_TIME + R at most
// A + B * D + B_LOOP * E_LOADS, below 2^62, no side wraps, and the head's
// time is at most E_TIME + B_LOOP * (its loads - E_LOADS), which the
// path's bound exceeds by the slack left.  False where the numbers do not
// allow it.
inline z3::expr time_after_loop(const z3::expr &h_loads, uint64_t r, uint64_t d, const z3::expr &e_time,
	bool known, uint64_t e_loads, uint64_t b_loop, uint64_t a, uint64_t b)
{
	z3::context &c = h_loads.ctx();
	const uint64_t top = uint64_t(1) << 61;
	if (b_loop > b || b >= uint64_t(1) << 29 || a >= top || r >= top || d >= uint64_t(1) << 32 ||
		e_loads >= uint64_t(1) << 32)
		return c.bool_val(false);
	uint64_t slack = a + b * d + (known ? b_loop * e_loads : 0);
	if (slack < r || slack - r >= uint64_t(1) << 62)
		return c.bool_val(false);
	return z3::ule(h_loads, c.bv_val(0xffffffffu - d, 32)) && z3::ule(e_time, c.bv_val(slack - r, 64));
}
} // namespace rule

// A value of a path that a loop's summary treats alike: a register, the
// count of the bytes loaded so far, which is the proof's own, not the
// machine's, or word I of the routine's stack frame, at r1_entry - N + 4i.
// The frame is kept apart from the memory so that a loop's summary can
// treat its words as it treats registers: a counter kept in the frame is
// then a slot like r9.
struct Slot {
	enum Kind : unsigned { Register, Loads, Frame } kind;
	unsigned i = 0; // the register (regs.h), or the frame's word
	static Slot reg(unsigned r) { return {Register, r}; }
	bool operator<(const Slot &o) const { return kind != o.kind ? kind < o.kind : i < o.i; }
	bool operator==(const Slot &o) const { return kind == o.kind && i == o.i; }
	std::string name() const;
};

// What the proof follows along a path: the machine's state, and beside
// it the count and the frame's words (32 bits each, big-endian as in
// memory).
struct PathState {
	State m;
	z3::expr loads;
	std::vector<z3::expr> frame;
	// Every slot: the registers in their order, the count, the frame's words.
	std::vector<Slot> slots() const
	{
		std::vector<Slot> all;
		for (unsigned i = 0; i < NREGS; i++)
			all.push_back(Slot::reg(i));
		all.push_back({Slot::Loads});
		for (unsigned i = 0; i < frame.size(); i++)
			all.push_back({Slot::Frame, i});
		return all;
	}
	z3::expr &at(Slot s)
	{
		return s.kind == Slot::Loads ? loads : s.kind == Slot::Frame ? frame.at(s.i) : m[s.i];
	}
	const z3::expr &at(Slot s) const { return const_cast<PathState *>(this)->at(s); }
	z3::expr &r(unsigned i) { return m.r(i); }
	const z3::expr &r(unsigned i) const { return m.r(i); }
};

// The proof's memory, the base of every State it makes: each byte a fresh
// constant, one for each address term, the same for the same term.  Two
// terms of one address get two bytes, more than the machine can do, never
// less; the contract's facts are added on each byte a load reads.  A term
// is known by its text, not kept: z3 numbers its nodes by what is alive, and
// the solver's time follows.
struct FreshBytes {
	std::shared_ptr<std::map<std::string, z3::expr>> named =
		std::make_shared<std::map<std::string, z3::expr>>();
	z3::expr operator()(const z3::expr &addr) const;
};

struct Stray {
	z3::expr ok, addr; // the byte at ADDR is one the caller vouched for when OK holds
};

// Something that must hold on every input of a path, and what fails if not.
// The condition is built only when it is checked: a walk that assumes its
// obligations builds none of them.
struct Obligation {
	std::function<z3::expr()> holds;
	Property prop;
	std::string why;
	std::vector<Stray> stray; // the addresses a guard page should see
	// A condition that implies HOLDS on the path and that the solver shows
	// at less cost, or none.  Where it is not shown, HOLDS is asked itself,
	// so what fails, and its counterexample, are HOLDS' own.
	std::function<z3::expr()> enough = nullptr;
};
// Obligations checked in order until the first that fails: each property
// is reported once, so the rest of a group would only cost queries.
using Group = std::vector<Obligation>;

// What is known of the bytes one load read, and what the load must satisfy.
struct LoadOutcome {
	std::vector<std::pair<z3::expr, z3::expr>> bytes; // offset, value of each byte
	std::vector<z3::expr> known; // what is known of the bytes, before the checks
	std::vector<Obligation> must;
	// Assumed once checked: the path goes on only where they hold.
	std::function<std::vector<z3::expr>()> after;
};

// Fresh words named PREFIX + "frame+" + offset, one for each word of a frame of N bytes.
std::vector<z3::expr> fresh_frame(z3::context &, const std::string &prefix, uint32_t n);

// The largest frame the prover accepts: a routine of this kind needs a few
// words, and each is a slot of every loop's summary.
constexpr uint32_t FRAME_LIMIT = 256;

struct Contract {
	explicit Contract(z3::context &);

	z3::context &c;
	FreshBytes memory;
	PathState init; // the caller's registers on entry, nothing loaded
	z3::expr s, maxlen, Z;
	// Where the linker puts the code section: any multiple of its
	// alignment.  Addresses in the code (Insn::addr, branch targets) are
	// offsets into the section; a register holds an address, BASE + offset.
	z3::expr base;
	// The routine's stack frame: N bytes at [r1_entry - N, r1_entry), made
	// by a first instruction stwu r1,-N(r1); 0 when it makes none.  The
	// proof trusts that none of the caller's readable bytes lies there:
	// the ABI has no red zone, memory below the caller's r1 is not its own.
	uint32_t frame = 0;
	void open_frame(uint32_t n);
	// The offset into the frame of an access made from ST, when it lies
	// inside the frame, width included, on every input, and the frame is
	// made (r1 = r1_entry - N) or being made (MAKING, the entry's stwu);
	// -1 otherwise.
	int64_t in_frame(const PathState &st, const Access &a, bool making) const;
	z3::expr frame_addr(uint32_t off) const { return (init.r(1) - num(frame - off)).simplify(); }

	z3::expr num(uint32_t x) const { return c.bv_val(x, 32); }
	z3::expr readable(const z3::expr &i) const { return rule::readable(i, maxlen, Z); }
	z3::expr readable_length() const { return rule::readable_length(maxlen, Z); }

	// What the entry state may be, for a section aligned to ALIGN and
	// holding the routine at [ENTRY, END).
	std::vector<z3::expr> entry_facts(uint32_t align, uint32_t entry, uint32_t end) const;
	// A load the instruction at AT made from ST: each byte at offset
	// i = addr - s is zero at Z, non-zero before it; the load must stay in
	// the readable range and take the next offset.
	LoadOutcome loaded(const PathState &st, const Access &load, uint32_t at) const;
	// What every instruction must keep: the fixed registers.
	std::vector<Group> at_instruction(const PathState &st, uint32_t at) const;
	// What a return must satisfy: the count, every byte up to it read,
	// the callee-saved registers and CR fields as on entry.
	std::vector<Group> at_return(const PathState &st, uint32_t at) const;
};

#endif
