/* SPDX-License-Identifier: MIT */
// A bit-vector number: a value and its width, with the operations of z3's
// bit-vector terms under the same names and meanings, so that code written
// once over either kind of value (the semantics, the contract's rules)
// computes on numbers what the terms would simplify to.  As with z3's
// terms, an operator is unsigned but for the signed comparisons slt and
// sgt, and a shift of the width or more gives 0.  Widths up to 64 bits.
#ifndef PPC_NUM_H
#define PPC_NUM_H

#include <cstdint>

struct Num {
	uint64_t v;
	unsigned bits = 32;
	static constexpr uint64_t mask(unsigned b) { return b >= 64 ? ~uint64_t(0) : (uint64_t(1) << b) - 1; }
	Num(uint64_t v, unsigned bits = 32) : v(v & mask(bits)), bits(bits) {}
	Num extract(unsigned hi, unsigned lo) const { return Num(v >> lo, hi - lo + 1); }
	// The value read as two's complement.
	int64_t sv() const
	{
		return bits < 64 && v >> (bits - 1) ? int64_t(v - (uint64_t(1) << bits)) : int64_t(v);
	}
};
inline bool operator==(const Num &a, const Num &b) { return a.v == b.v; }
inline bool operator!=(const Num &a, const Num &b) { return a.v != b.v; }
inline Num operator+(const Num &a, const Num &b) { return Num(a.v + b.v, a.bits); }
inline Num operator+(const Num &a, int b) { return Num(a.v + uint64_t(int64_t(b)), a.bits); }
inline Num operator-(const Num &a, const Num &b) { return Num(a.v - b.v, a.bits); }
inline Num operator-(const Num &a, int b) { return Num(a.v - uint64_t(int64_t(b)), a.bits); }
inline Num operator-(const Num &a) { return Num(0 - a.v, a.bits); }
inline Num operator*(const Num &a, const Num &b) { return Num(a.v * b.v, a.bits); }
inline Num operator&(const Num &a, const Num &b) { return Num(a.v & b.v, a.bits); }
inline Num operator|(const Num &a, const Num &b) { return Num(a.v | b.v, a.bits); }
inline Num operator^(const Num &a, const Num &b) { return Num(a.v ^ b.v, a.bits); }
inline Num operator~(const Num &a) { return Num(~a.v, a.bits); }
inline bool ult(const Num &a, const Num &b) { return a.v < b.v; }
inline bool ule(const Num &a, const Num &b) { return a.v <= b.v; }
inline bool ugt(const Num &a, const Num &b) { return a.v > b.v; }
inline bool slt(const Num &a, const Num &b) { return a.sv() < b.sv(); }
inline bool sgt(const Num &a, const Num &b) { return a.sv() > b.sv(); }
inline Num shl(const Num &a, const Num &n)
{
	return n.v >= a.bits ? Num(0, a.bits) : Num(a.v << n.v, a.bits);
}
inline Num shl(const Num &a, unsigned n) { return shl(a, Num(n, a.bits)); }
inline Num lshr(const Num &a, const Num &n)
{
	return n.v >= a.bits ? Num(0, a.bits) : Num(a.v >> n.v, a.bits);
}
inline Num lshr(const Num &a, unsigned n) { return lshr(a, Num(n, a.bits)); }
inline Num ite(bool c, const Num &a, const Num &b) { return c ? a : b; }
inline Num zext(const Num &a, unsigned by) { return Num(a.v, a.bits + by); }
inline Num sext(const Num &a, unsigned by) { return Num(uint64_t(a.sv()), a.bits + by); }
// A's bits above B's.
inline Num concat(const Num &a, const Num &b) { return Num(a.v << b.bits | b.v, a.bits + b.bits); }

#endif
