/* SPDX-License-Identifier: MIT */
// What each known instruction form does, written from the architecture's
// description of 32-bit PowerPC (user mode, no floating point).  Bit n of
// the architecture's numbering is bit 31 - n here.
#include "semantics.h"

#include "windows.h"

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>

using z3::expr;

template <> expr RegFile<expr>::cr() const
{
	expr cr = (*this)[CR0];
	for (unsigned i = 1; i < 8; i++)
		cr = concat(cr, (*this)[CR0 + i]);
	return cr;
}

template <> Num RegFile<Num>::cr() const
{
	Num cr = (*this)[CR0];
	for (unsigned i = 1; i < 8; i++)
		cr = concat(cr, (*this)[CR0 + i]);
	return cr;
}

template <> expr Memory::byte(const expr &addr) const
{
	// The newest store first: the chain is built from the base outwards.
	std::vector<const Byte *> may;
	for (size_t i = stores.size(); i-- > 0;) {
		const Byte &b = stores[i];
		if (z3::eq(b.addr, addr))
			return may.empty() ? b.value : [&] {
				expr v = b.value;
				for (size_t j = may.size(); j-- > 0;)
					v = ite(addr == may[j]->addr, may[j]->value, v);
				return v;
			}();
		expr d = (addr - b.addr).simplify();
		if (d.is_numeral()) // and not 0: that is the syntactic case above, simplified
			if (d.get_numeral_uint64() != 0)
				continue;
		may.push_back(&b);
	}
	expr v = base(addr);
	for (size_t j = may.size(); j-- > 0;)
		v = ite(addr == may[j]->addr, may[j]->value, v);
	return v;
}

template <> Num MemoryOf<Num>::byte(const Num &addr) const
{
	for (size_t i = stores.size(); i-- > 0;)
		if (stores[i].addr == addr)
			return stores[i].value;
	return base(addr);
}

State fresh_state(z3::context &c, const std::string &prefix, std::function<expr(const expr &)> base)
{
	auto fresh = [&](Reg i) { return c.bv_const((prefix + reg_name(i)).c_str(), reg_bits(i)); };
	return State(RegFile<expr>::make(fresh), Memory{{}, std::move(base)});
}

RegFile<expr> numerals(z3::context &c, const Regs &r)
{
	return r.map([&](Reg i, uint32_t x) { return c.bv_val(x, reg_bits(i)); });
}

uint64_t value_of(const expr &e)
{
	uint64_t v;
	if (e.is_numeral() && e.is_numeral_u64(v))
		return v;
	expr s = e.simplify();
	if (!s.is_numeral() || !s.is_numeral_u64(v))
		throw std::runtime_error("not a number: " + s.to_string());
	return v;
}

bool holds(const expr &c) { return c.is_true() || (!c.is_false() && c.simplify().is_true()); }

Regs numbers(const RegFile<expr> &r)
{
	return r.map([](Reg i, const expr &x) {
		try {
			return uint32_t(value_of(x));
		} catch (const std::runtime_error &e) {
			throw std::runtime_error(reg_name(i) + " is " + e.what());
		}
	});
}

RegFile<Num> nums(const Regs &r)
{
	return r.map([](Reg i, uint32_t x) { return Num(x, reg_bits(i)); });
}

Regs numbers(const RegFile<Num> &r)
{
	return r.map([](Reg, const Num &x) { return uint32_t(x.v); });
}

namespace {

// Where each field lies in the word, and what its special cases are
// (sample_cases): the one table every operand is read through.
enum class Sort { Reg, Imm, CrField, CrBit, Every, OneField, Ctr };
struct FieldAt {
	const char *name;
	unsigned lsb, bits;
	Sort sort;
};

FieldAt field_at(Field f)
{
	switch (f) {
	case Field::RT: return {"rD", 21, 5, Sort::Reg};
	case Field::RS: return {"rS", 21, 5, Sort::Reg};
	case Field::RA: return {"rA", 16, 5, Sort::Reg};
	case Field::RB: return {"rB", 11, 5, Sort::Reg};
	case Field::SI: return {"SI", 0, 16, Sort::Imm};
	case Field::UI: return {"UI", 0, 16, Sort::Imm};
	case Field::D: return {"D", 0, 16, Sort::Imm};
	case Field::SH: return {"SH", 11, 5, Sort::Imm};
	case Field::MB: return {"MB", 6, 5, Sort::Imm};
	case Field::ME: return {"ME", 1, 5, Sort::Imm};
	case Field::Rc: return {"Rc", 0, 1, Sort::Imm};
	case Field::BF: return {"BF", 23, 3, Sort::CrField};
	case Field::BFA: return {"BFA", 18, 3, Sort::CrField};
	case Field::BT: return {"BT", 21, 5, Sort::CrBit};
	case Field::BA: return {"BA", 16, 5, Sort::CrBit};
	case Field::BB: return {"BB", 11, 5, Sort::CrBit};
	case Field::BI: return {"BI", 16, 5, Sort::CrBit};
	case Field::BO: return {"BO", 21, 5, Sort::Every};
	case Field::BD: return {"BD", 2, 14, Sort::Imm};
	case Field::LI: return {"LI", 2, 24, Sort::Imm};
	case Field::FXM: return {"FXM", 12, 8, Sort::OneField};
	case Field::BC: return {"BC", 6, 5, Sort::Every};
	case Field::CTR: return {"CTR", 0, 0, Sort::Ctr};
	}
	throw std::logic_error("internal error: a field with no place in the word");
}

uint32_t fld(Field f, uint32_t w)
{
	FieldAt a = field_at(f);
	return a.bits ? w >> a.lsb & ((1u << a.bits) - 1) : 0;
}
// F's bits as a two's complement number, times SCALE.
int32_t signed_fld(Field f, uint32_t w, int32_t scale = 1)
{
	unsigned bits = field_at(f).bits;
	uint32_t v = fld(f, w), top = 1u << (bits - 1);
	return int32_t((v ^ top) - top) * scale;
}

// The fields by the names the run functions use; RT and RS, BT and RT,
// BA and RA, BB and RB lie in the same bits.
unsigned opRT(uint32_t w) { return fld(Field::RT, w); }
unsigned opRA(uint32_t w) { return fld(Field::RA, w); }
unsigned opRB(uint32_t w) { return fld(Field::RB, w); }
int32_t opSI(uint32_t w) { return signed_fld(Field::SI, w); }
uint32_t opUI(uint32_t w) { return fld(Field::UI, w); }
bool opRc(uint32_t w) { return fld(Field::Rc, w); }
unsigned opBF(uint32_t w) { return fld(Field::BF, w); }
unsigned opBO(uint32_t w) { return fld(Field::BO, w); }
unsigned opBI(uint32_t w) { return fld(Field::BI, w); }
int32_t opBD(uint32_t w) { return signed_fld(Field::BD, w, 4); }
int32_t opLI(uint32_t w) { return signed_fld(Field::LI, w, 4); }
unsigned opSH(uint32_t w) { return fld(Field::SH, w); }
unsigned opMB(uint32_t w) { return fld(Field::MB, w); }
unsigned opME(uint32_t w) { return fld(Field::ME, w); }
unsigned opBC(uint32_t w) { return fld(Field::BC, w); }

template <class T> T bit(const T &x, unsigned lsb) { return x.extract(lsb, lsb); }

template <class T> T so(StateOf<T> &st) { return bit(st[XER], 31); }
// CR bit B, in the architecture's numbering of CR bits.
template <class T> T cr_bit(StateOf<T> &st, unsigned b) { return bit(st[CR0 + b / 4], 3 - b % 4); }

template <class T> void set_ca(StateOf<T> &st, const T &carry) // carry: 1-bit
{
	T x = st[XER];
	st[XER] = simp(concat(x.extract(31, 30), concat(carry, x.extract(28, 0))));
}

// A CR field from a comparison: LT GT EQ SO.
template <class T> T cr_field(const Cond<T> &lt, const Cond<T> &gt, StateOf<T> &st)
{
	Domain<T> c = domain_of(st);
	T b1 = c.num(1, 1), b0 = c.num(0, 1);
	Cond<T> eq = !lt && !gt;
	return simp(concat(ite(lt, b1, b0), concat(ite(gt, b1, b0), concat(ite(eq, b1, b0), so(st)))));
}

template <class T> void record(StateOf<T> &st, unsigned rd, const T &value, bool rc)
{
	st.r(rd) = simp(value);
	if (rc) {
		T zero = domain_of(st).num(0);
		Cond<T> negative = slt(value, zero);
		Cond<T> positive = sgt(value, zero);
		st[CR0] = cr_field<T>(negative, positive, st);
	}
}

// rA, or 0 for rA = 0, as every form that allows it reads it.
template <class T> T ra_or_zero(const Domain<T> &c, StateOf<T> &st, uint32_t w)
{
	return opRA(w) ? st.r(opRA(w)) : c.num(0);
}

template <class T> Nexts<T> fall(const Domain<T> &c, uint32_t pc) { return {{c.truth(true), c.num(pc + 4)}}; }

// Carry out of A + B + CIN (CIN 1-bit), 1-bit.
template <class T> T carry(const T &a, const T &b, const T &cin)
{
	T wide = zext(a, 1) + zext(b, 1) + zext(cin, 32);
	return wide.extract(32, 32);
}

uint32_t rotmask(unsigned mb, unsigned me)
{
	uint32_t m = 0;
	for (unsigned i = mb;; i = (i + 1) & 31) {
		m |= 0x80000000u >> i;
		if (i == me)
			break;
	}
	return m;
}

// The branch condition of BO and BI, after CTR is counted down when BO asks.
template <class T> Cond<T> branch_cond(const Domain<T> &c, uint32_t w, StateOf<T> &st)
{
	unsigned bo = opBO(w), bi = opBI(w);
	Cond<T> ok = c.truth(true);
	if (!(bo & 4)) {
		st[CTR] = simp(st[CTR] - 1);
		Cond<T> zero = st[CTR] == 0;
		ok = (bo & 2) ? zero : !zero;
	}
	if (!(bo & 16)) {
		Cond<T> b = cr_bit(st, bi) == c.num(bo >> 3 & 1, 1);
		ok = ok && b;
	}
	return simp(ok);
}

template <class T> Nexts<T> branch_to(const Domain<T> &c, const Cond<T> &cond, const T &target, uint32_t pc)
{
	if (known_true(cond))
		return {{cond, target}};
	return {{cond, target}, {!cond, c.num(pc + 4)}};
}

// Random operands.
uint32_t reg(std::mt19937 &g) { return g() % 32; }

bool always(uint32_t) { return true; }
bool update_ok(uint32_t w) { return opRA(w) != 0 && opRA(w) != opRT(w); }
// A store with update may store rA itself, the address before the update.
bool ra_nonzero(uint32_t w) { return opRA(w) != 0; }
bool bo_ok(uint32_t w)
{
	unsigned bo = opBO(w);
	return !(bo & 16 && bo & 4) || bo == 20;
}
bool bcctr_ok(uint32_t w) { return bo_ok(w) && (opBO(w) & 4); }

uint32_t bo_any(std::mt19937 &g)
{
	unsigned bo;
	do
		bo = g() % 32;
	while (!bo_ok(bo << 21));
	return bo;
}

// A displacement within 0x7ff0 bytes, so the target stays in the code window.
int32_t disp(std::mt19937 &g) { return (int32_t(g() % 0x3ff8) - 0x1ffc) * 4; }

// --- the forms ---

template <class T>
Nexts<T> run_addi(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	record(st, opRT(w), ra_or_zero(c, st, w) + c.num(uint32_t(opSI(w))), false);
	return fall(c, pc);
}

template <class T>
Nexts<T> run_addis(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	record(st, opRT(w), ra_or_zero(c, st, w) + c.num(uint32_t(opSI(w)) << 16), false);
	return fall(c, pc);
}

template <bool Dot, class T>
Nexts<T> run_addic(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	T a = st.r(opRA(w)), b = c.num(uint32_t(opSI(w)));
	set_ca(st, carry(a, b, c.num(0, 1)));
	record(st, opRT(w), a + b, Dot);
	return fall(c, pc);
}
// Often rA + SI lands next to a carry.
uint32_t gen_carry(const Form &f, std::mt19937 &g, Regs &regs, bool negate)
{
	unsigned rt = reg(g), ra = reg(g);
	uint32_t si = g() & 0xffff;
	if (g() % 2) {
		uint32_t want = uint32_t(-int32_t(int16_t(si))) + g() % 3 - 1;
		regs.r(ra) = negate ? ~want : want;
	}
	return f.encode({{Field::RT, rt}, {Field::RA, ra}, {Field::SI, si}});
}
uint32_t gen_addic(const Form &f, std::mt19937 &g, Regs &regs) { return gen_carry(f, g, regs, false); }

template <class T>
Nexts<T> run_subfic(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	T a = ~st.r(opRA(w)), b = c.num(uint32_t(opSI(w)));
	set_ca(st, carry(a, b, c.num(1, 1)));
	record(st, opRT(w), a + b + 1, false);
	return fall(c, pc);
}
uint32_t gen_subfic(const Form &f, std::mt19937 &g, Regs &regs) { return gen_carry(f, g, regs, true); }

// Logical immediates: rA = rS op UI, andi. always records.
template <int Op, class T>
Nexts<T> run_logi(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	T s = st.r(opRT(w));
	switch (Op) {
	case 24: record(st, opRA(w), s | c.num(opUI(w)), false); break;
	case 25: record(st, opRA(w), s | c.num(opUI(w) << 16), false); break;
	case 26: record(st, opRA(w), s ^ c.num(opUI(w)), false); break;
	case 28: record(st, opRA(w), s & c.num(opUI(w)), true); break;
	case 29: record(st, opRA(w), s & c.num(opUI(w) << 16), true); break;
	default: throw std::logic_error("internal error: no logical immediate of that opcode");
	}
	return fall(c, pc);
}

template <class T>
Nexts<T> run_rlwinm(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	T s = st.r(opRT(w));
	T rot = opSH(w) ? (shl(s, opSH(w)) | lshr(s, 32 - opSH(w))) : s;
	record(st, opRA(w), rot & c.num(rotmask(opMB(w), opME(w))), opRc(w));
	return fall(c, pc);
}

// Compares: BF, then rA against an immediate or rB.
template <bool Signed, bool Imm, class T>
Nexts<T> run_cmp(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	T a = st.r(opRA(w));
	T b = Imm ? c.num(Signed ? uint32_t(opSI(w)) : opUI(w)) : st.r(opRB(w));
	Cond<T> lt = Signed ? slt(a, b) : ult(a, b);
	Cond<T> gt = Signed ? sgt(a, b) : ugt(a, b);
	st[CR0 + opBF(w)] = cr_field(lt, gt, st);
	return fall(c, pc);
}

// Register-register arithmetic and logic (OE = 0).
template <int Xo, class T>
Nexts<T> run_xo(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	T a = st.r(opRA(w)), b = st.r(opRB(w)), s = st.r(opRT(w));
	switch (Xo) {
	case 266: record(st, opRT(w), a + b, opRc(w)); break;
	case 40: record(st, opRT(w), b - a, opRc(w)); break;
	case 104: record(st, opRT(w), -a, opRc(w)); break;
	case 444: record(st, opRA(w), s | b, opRc(w)); break;
	case 28: record(st, opRA(w), s & b, opRc(w)); break;
	case 316: record(st, opRA(w), s ^ b, opRc(w)); break;
	case 124: record(st, opRA(w), ~(s | b), opRc(w)); break;
	case 954: record(st, opRA(w), sext(s.extract(7, 0), 24), opRc(w)); break;
	default: throw std::logic_error("internal error: no XO-form of that extended opcode");
	}
	return fall(c, pc);
}
bool rb_zero(uint32_t w) { return opRB(w) == 0; }

template <class T> T ea(const Domain<T> &c, uint32_t w, StateOf<T> &st, bool indexed)
{
	return simp(ra_or_zero(c, st, w) + (indexed ? st.r(opRB(w)) : c.num(uint32_t(opSI(w)))));
}

// A big-endian load or store of WIDTH bytes at ADDR, recorded in ACC.
template <class T> T load(StateOf<T> &st, const T &addr, unsigned width, Accesses<T> &acc)
{
	T value = st.mem.byte(addr);
	for (unsigned j = 1; j < width; j++)
		value = concat(value, st.mem.byte(simp(addr + int(j))));
	value = simp(value);
	acc.push_back({false, addr, width, value});
	return value;
}

template <class T> void store(StateOf<T> &st, const T &addr, unsigned width, const T &value, Accesses<T> &acc)
{
	for (unsigned j = 0; j < width; j++)
		st.mem.stores.push_back(
			{simp(addr + int(j)), simp(value.extract(8 * (width - j) - 1, 8 * (width - 1 - j)))});
	acc.push_back({true, addr, width, simp(value)});
}

// Loads: D-form (disp) or X-form (index), with or without update.
template <unsigned Width, bool Indexed, bool Update, class T>
Nexts<T> run_load(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &acc)
{
	// An update form with rA = 0 is no valid word, so rA is its base.
	T addr = ea(c, w, st, Indexed);
	T value = load(st, addr, Width, acc);
	st.r(opRT(w)) = simp(zext(value, 32 - 8 * Width));
	if (Update)
		st.r(opRA(w)) = addr;
	return fall(c, pc);
}

// Stores: the low WIDTH bytes of rS, read before an update writes rA, which
// may be rS itself.
template <unsigned Width, bool Indexed, bool Update, class T>
Nexts<T> run_store(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &acc)
{
	T addr = ea(c, w, st, Indexed);
	store(st, addr, Width, st.r(opRT(w)).extract(8 * Width - 1, 0), acc);
	if (Update)
		st.r(opRA(w)) = addr;
	return fall(c, pc);
}

// A displacement that rA = 0 takes for the address itself: into a window
// on either side of 0, leaving room for a word.  r0 points elsewhere, into
// the main window.
int32_t disp_alone(std::mt19937 &g, Regs &regs, const Window &low, const Window &high, const Window &main)
{
	const Window &w = g() % 2 ? low : high;
	uint32_t ea = w.start + g() % (w.end - w.start - 4);
	regs.r(0) = main.start + 0x100 + g() % (main.end - main.start - 0x200) - ea;
	return int32_t(ea);
}

// A load or store of F: its address in the data windows (a load) or the
// store windows (a store), by each way the form can reach it.
uint32_t gen_access(const Form &f, std::mt19937 &g, Regs &regs)
{
	using F = Field;
	bool st = f.kind == Kind::Store;
	const Window &main = st ? STORE_WINDOWS[0] : DATA_WINDOWS[0];
	const Window &low = st ? STORE_WINDOWS[1] : DATA_WINDOWS[1];
	const Window &high = st ? STORE_WINDOWS[2] : DATA_WINDOWS[2];
	auto inside = [&] { return main.start + 0x100 + g() % (main.end - main.start - 0x200); };
	unsigned rt = reg(g);
	const F RT = st ? F::RS : F::RT;
	// A load's update may not name rT; a store's may.
	auto base_ok = [&](unsigned ra) { return ra != 0 && (!f.update || st || ra != rt); };
	if (!f.indexed) {
		if (!f.update && g() % 8 == 0)
			return f.encode({{RT, rt}, {F::D, uint32_t(disp_alone(g, regs, low, high, main))}});
		int32_t d = int16_t(g());
		unsigned ra;
		do
			ra = 1 + g() % 31;
		while (!base_ok(ra));
		regs.r(ra) = inside() - uint32_t(d);
		// A store from rA stores the address it is to reach, less D.
		return f.encode({{RT, rt}, {F::RA, ra}, {F::D, uint32_t(d)}});
	}
	unsigned rb = reg(g);
	uint32_t ea = inside();
	// rA = 0 means no base at all, where the form allows it; r0 then
	// points a few bytes on, at other bytes of the window.
	if (!f.update && g() % 4 == 0) {
		if (rb)
			regs.r(0) = 1 + g() % 64;
		regs.r(rb) = ea;
		return f.encode({{RT, rt}, {F::RB, rb}});
	}
	unsigned ra;
	do
		ra = 1 + g() % 31;
	while (!base_ok(ra));
	// rA = rB: the address is twice the register.
	if (g() % 8 == 0) {
		regs.r(ra) = (ea & ~1u) / 2;
		return f.encode({{RT, rt}, {F::RA, ra}, {F::RB, ra}});
	}
	while (ra == rb || !base_ok(ra))
		ra = 1 + g() % 31;
	regs.r(rb) = (g() & 1) ? g() : g() % 64;
	regs.r(ra) = ea - regs.r(rb);
	return f.encode({{RT, rt}, {F::RA, ra}, {F::RB, rb}});
}

// Moves to and from CTR and LR.
template <unsigned Spr, class T>
Nexts<T> run_mtspr(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	st[Spr] = st.r(opRT(w));
	return fall(c, pc);
}
template <unsigned Spr, class T>
Nexts<T> run_mfspr(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	st.r(opRT(w)) = st[Spr];
	return fall(c, pc);
}

// CR logic: bit BT = BA op BB.

template <unsigned Xo, class T>
Nexts<T> run_crlogic(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	T a = cr_bit(st, opRA(w)), b = cr_bit(st, opRB(w));
	T r = a;
	switch (Xo) {
	case 257: r = a & b; break;
	case 129: r = a & ~b; break;
	case 289: r = ~(a ^ b); break;
	case 225: r = ~(a & b); break;
	case 33: r = ~(a | b); break;
	case 449: r = a | b; break;
	case 417: r = a | ~b; break;
	case 193: r = a ^ b; break;
	default: throw std::logic_error("internal error: no CR logic of that extended opcode");
	}
	unsigned bt = opRT(w), f = bt / 4, at = 3 - bt % 4;
	T old = st[CR0 + f];
	T field = at == 3 ? concat(r, old.extract(2, 0))
		: at == 0 ? concat(old.extract(3, 1), r)
			  : concat(old.extract(3, at + 1), concat(r, old.extract(at - 1, 0)));
	st[CR0 + f] = simp(field);
	return fall(c, pc);
}

template <class T>
Nexts<T> run_mcrf(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	st[CR0 + opBF(w)] = st[CR0 + fld(Field::BFA, w)];
	return fall(c, pc);
}

// Branches; LINKS, the form's LK bit, sets LR to the next word.
template <bool Links, class T>
Nexts<T> run_b(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	if (Links)
		st[LR] = c.num(pc + 4);
	return {{c.truth(true), c.num(pc + opLI(w))}};
}
// b and bl alike: the form has LK fixed.
uint32_t gen_b(const Form &f, std::mt19937 &g, Regs &)
{
	return f.encode({{Field::LI, uint32_t(disp(g)) >> 2}});
}

// bcl links whether or not it branches: position-independent code takes
// its own address with it.
template <bool Links, class T>
Nexts<T> run_bc(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	Cond<T> cond = branch_cond(c, w, st);
	if (Links)
		st[LR] = c.num(pc + 4);
	return branch_to(c, cond, c.num(pc + opBD(w)), pc);
}
// bc and bcl alike.
uint32_t gen_bc(const Form &f, std::mt19937 &g, Regs &)
{
	return f.encode({{Field::BO, bo_any(g)}, {Field::BI, reg(g)}, {Field::BD, uint32_t(disp(g)) >> 2}});
}

// mtcrf: the CR fields that FXM names, from the same bits of rS.
template <class T>
Nexts<T> run_mtcrf(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	T s = st.r(opRT(w));
	for (unsigned i = 0; i < 8; i++)
		if (fld(Field::FXM, w) >> (7 - i) & 1)
			st[CR0 + i] = simp(s.extract(31 - 4 * i, 28 - 4 * i));
	return fall(c, pc);
}
// Often one field alone, to tell the fields apart.
uint32_t gen_mtcrf(const Form &f, std::mt19937 &g, Regs &)
{
	uint32_t fxm = g() % 2 ? 0x80u >> g() % 8 : g() & 0xff;
	return f.encode({{Field::RS, reg(g)}, {Field::FXM, fxm}});
}

// The target register (LR or CTR), word-aligned, read before CTR counts
// down.
template <unsigned Reg, class T>
Nexts<T> run_bcreg(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	T target = simp(st[Reg] & c.num(~3u));
	Cond<T> cond = branch_cond(c, w, st);
	return branch_to(c, cond, target, pc);
}
// A target register that points into the code window.
uint32_t aim_code(std::mt19937 &g)
{
	return CODE_WINDOW + 0x100 + g() % (CODE_WINDOW_END - CODE_WINDOW - 0x200);
}
uint32_t gen_bclr(const Form &f, std::mt19937 &g, Regs &regs)
{
	regs[LR] = aim_code(g);
	return f.encode({{Field::BO, bo_any(g)}, {Field::BI, reg(g)}});
}
// Now and then CTR as drawn, 0 and 1 among it: a branch to 0.
uint32_t gen_bcctr(const Form &f, std::mt19937 &g, Regs &regs)
{
	if (g() % 4)
		regs[CTR] = aim_code(g);
	unsigned bo;
	do
		bo = bo_any(g);
	while (!(bo & 4));
	return f.encode({{Field::BO, bo}, {Field::BI, reg(g)}});
}

const uint32_t P = 0xfc000000; // primary opcode only
const uint32_t X = 0xfc0007fe; // primary and extended, Rc free
const uint32_t XRc = 0xfc0007ff; // and Rc 0
const uint32_t SPR = 0xfc1fffff; // mtspr/mfspr with one SPR
const uint32_t XL = 0xfc00ffff; // branch to LR/CTR, BH 0

// A word of F with every operand field random, among its valid words.
uint32_t gen_any(const Form &f, std::mt19937 &g, Regs &)
{
	uint32_t w;
	do
		w = f.match | (g() & ~f.mask);
	while (!f.valid(w));
	return w;
}

// --- forms that compilers pick under some -mcpu: isel, addze, cntlzw,
// the shifts by a register, mulli, mfcr, lmw and stmw ---

// isel: rT = rA (or 0) when CR bit BC is set, else rB.
template <class T>
Nexts<T> run_isel(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	Cond<T> pick = cr_bit(st, opBC(w)) == c.num(1, 1);
	record(st, opRT(w), ite(pick, ra_or_zero(c, st, w), st.r(opRB(w))), false);
	return fall(c, pc);
}
bool bc_set(uint32_t w, const Regs &r) { return r.cr() >> (31 - opBC(w)) & 1; }
bool bc_clear(uint32_t w, const Regs &r) { return !bc_set(w, r); }

// addze: rT = rA + CA, and CA its carry out.
template <class T>
Nexts<T> run_addze(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	T a = st.r(opRA(w)), ca = bit(st[XER], 29);
	set_ca(st, carry(a, c.num(0), ca));
	record(st, opRT(w), a + zext(ca, 31), opRc(w));
	return fall(c, pc);
}
bool ca_in(const Regs &r) { return r[XER] >> 29 & 1; }
bool ca_clear(uint32_t, const Regs &r) { return !ca_in(r); }
bool ca_set(uint32_t, const Regs &r) { return ca_in(r); }
bool ca_out(uint32_t w, const Regs &r) { return ca_in(r) && r.r(opRA(w)) == 0xffffffff; }
// Often rA all ones, a carry out when CA is set.
uint32_t gen_addze(const Form &f, std::mt19937 &g, Regs &regs)
{
	uint32_t w = gen_any(f, g, regs);
	if (g() % 4 == 0)
		regs.r(opRA(w)) = 0xffffffff;
	return w;
}

// cntlzw: rA = the number of leading zero bits of rS, 32 for 0.
template <class T>
Nexts<T> run_cntlzw(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	T s = st.r(opRT(w)), n = c.num(32);
	for (unsigned i = 0; i < 32; i++) // the highest set bit decides: the outermost ite
		n = ite(bit(s, i) == c.num(1, 1), c.num(31 - i), n);
	record(st, opRA(w), n, opRc(w));
	return fall(c, pc);
}
bool rs_zero(uint32_t w, const Regs &r) { return r.r(opRT(w)) == 0; }
bool rs_top(uint32_t w, const Regs &r) { return r.r(opRT(w)) >> 31; }
// rS often a single bit, or a top bit with anything below it.
uint32_t gen_cntlzw(const Form &f, std::mt19937 &g, Regs &regs)
{
	uint32_t w = gen_any(f, g, regs), top = 0x80000000u >> g() % 32;
	switch (g() % 4) {
	case 0: regs.r(opRT(w)) = 0; break;
	case 1: regs.r(opRT(w)) = top; break;
	case 2: regs.r(opRT(w)) = top | (g() & (top - 1)); break;
	}
	return w;
}

// srw and slw: rS shifted by the low six bits of rB, so that 32 to 63
// give 0; z3's shifts give 0 for an amount of 32 or more as well.
template <bool Right, class T>
Nexts<T> run_shift(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	T s = st.r(opRT(w)), n = st.r(opRB(w)) & c.num(63);
	record(st, opRA(w), Right ? lshr(s, n) : shl(s, n), opRc(w));
	return fall(c, pc);
}
bool rb_32(uint32_t w, const Regs &r) { return r.r(opRB(w)) & 32; }
bool rb_below_32(uint32_t w, const Regs &r) { return !rb_32(w, r) && (r.r(opRB(w)) & 31); }
bool rb_high(uint32_t w, const Regs &r) { return r.r(opRB(w)) & ~63u; }
// rB a shift amount, now and then with bits above the six that count.
uint32_t gen_shift(const Form &f, std::mt19937 &g, Regs &regs)
{
	uint32_t w = gen_any(f, g, regs);
	if (g() % 4)
		regs.r(opRB(w)) = (g() % 2 ? g() & ~63u : 0) | g() % 64;
	return w;
}

// mulli: the low word of rA times SI.
template <class T>
Nexts<T> run_mulli(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	record(st, opRT(w), st.r(opRA(w)) * c.num(uint32_t(opSI(w))), false);
	return fall(c, pc);
}
bool product_overflows(uint32_t w, const Regs &r)
{
	int64_t p = int64_t(int32_t(r.r(opRA(w)))) * opSI(w);
	return p != int64_t(int32_t(uint32_t(p)));
}
bool product_fits(uint32_t w, const Regs &r) { return !product_overflows(w, r); }
bool ra_negative(uint32_t w, const Regs &r) { return r.r(opRA(w)) >> 31; }

template <class T>
Nexts<T> run_mfcr(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &)
{
	st.r(opRT(w)) = simp(st.cr());
	return fall(c, pc);
}
bool fxm_all(uint32_t w, const Regs &) { return fld(Field::FXM, w) == 0xff; }

// lmw and stmw: rT (rS) up to r31, a word each, from EA on.  An lmw whose
// rA is among the registers it loads is no valid word.
template <bool Store, class T>
Nexts<T> run_multiple(const Domain<T> &c, uint32_t w, uint32_t pc, StateOf<T> &st, Accesses<T> &acc)
{
	T addr = ea(c, w, st, false);
	for (unsigned r = opRT(w); r < 32; r++) {
		T at = simp(addr + int(4 * (r - opRT(w))));
		if (Store)
			store(st, at, 4, st.r(r), acc);
		else
			st.r(r) = load(st, at, 4, acc);
	}
	return fall(c, pc);
}
bool lmw_ok(uint32_t w) { return opRA(w) < opRT(w); }
bool rt_31(uint32_t w, const Regs &) { return opRT(w) == 31; }
// A word-aligned address with room for every word, in the data windows
// (lmw) or the store windows (stmw); by rA = 0 too, the displacement alone.
uint32_t gen_multiple(const Form &f, std::mt19937 &g, Regs &regs)
{
	using F = Field;
	bool st = f.kind == Kind::Store;
	const Window *ws = st ? STORE_WINDOWS : DATA_WINDOWS;
	const F RT = st ? F::RS : F::RT;
	unsigned rt = g() % 4 == 0 ? 31 : reg(g);
	if (!st && rt == 0)
		rt = 1;
	uint32_t room = 4 * (32 - rt);
	if (g() % 4 == 0 || (!st && rt == 1)) {
		const Window &w = ws[1 + g() % 2];
		uint32_t at = (w.start + g() % (w.end - w.start - room)) & ~3u;
		return f.encode({{RT, rt}, {F::D, at}});
	}
	unsigned ra;
	if (st && rt && g() % 4 == 0)
		ra = rt; // stores the address it is to reach, less D
	else
		do
			ra = 1 + g() % 31;
		while (!st && ra >= rt);
	const Window &w = ws[0];
	uint32_t at = (w.start + 0x100 + g() % (w.end - w.start - 0x200)) & ~3u;
	uint32_t d = uint32_t(int32_t(int16_t(g())) & ~3);
	regs.r(ra) = at - d;
	return f.encode({{RT, rt}, {F::RA, ra}, {F::D, d}});
}

// The constructors of the forms whose record the proof reads: each takes
// a fact once and makes of it both the record's field and the run
// function, so that the two cannot say different things.

// A load or store of WIDTH bytes, at rA (or 0) + rB when INDEXED, else
// + D; with UPDATE, rA takes the address, and rA = 0 is no valid word (nor,
// for a load, rA = rD).  The primary opcode, or the extended one and Rc 0.
template <Kind K, unsigned Width, bool Indexed, bool Update> Form access(const char *name, uint32_t match)
{
	using F = Field;
	constexpr bool St = K == Kind::Store;
	static_assert(St || K == Kind::Load, "an access is a load or a store");
	Form f{name, {name}, Indexed ? XRc : P, match,
		!Update      ? always
			: St ? ra_nonzero
			     : update_ok,
		K,
		St ? SEMANTICS(run_store<Width, Indexed, Update>)
		   : SEMANTICS(run_load<Width, Indexed, Update>),
		gen_access, {St ? F::RS : F::RT, F::RA, Indexed ? F::RB : F::D}};
	f.width = Width;
	f.indexed = Indexed;
	f.update = Update;
	return f;
}
template <unsigned Width, bool Indexed, bool Update> Form load(const char *name, uint32_t match)
{
	return access<Kind::Load, Width, Indexed, Update>(name, match);
}
template <unsigned Width, bool Indexed, bool Update> Form store(const char *name, uint32_t match)
{
	return access<Kind::Store, Width, Indexed, Update>(name, match);
}

// lmw and stmw: a word a register, rT (rS) to r31, at rA (or 0) + D.
template <bool Store> Form multiple(const char *name, uint32_t match, Case last)
{
	using F = Field;
	Form f{name, {name}, P, match, Store ? always : lmw_ok, Store ? Kind::Store : Kind::Load,
		SEMANTICS(run_multiple<Store>), gen_multiple, {Store ? F::RS : F::RT, F::RA, F::D}};
	f.width = 4;
	f.cases = {last};
	return f;
}

// b and bl, bc and bcl: to the word LI or BD away; LINKS sets LR.
template <bool Links>
Form relative(const char *name, std::vector<std::string> cs_ids, uint32_t match, bool conditional)
{
	using F = Field;
	Form f{name, std::move(cs_ids), 0xfc000003, match | Links, conditional ? bo_ok : always,
		Links ? Kind::Call : Kind::Branch,
		conditional ? SEMANTICS(run_bc<Links>) : SEMANTICS(run_b<Links>),
		conditional ? gen_bc : gen_b,
		conditional ? std::vector<Field>{F::BO, F::BI, F::BD, F::CTR} : std::vector<Field>{F::LI}};
	f.links = Links;
	return f;
}

// bclr and bcctr: to the word VIA (LR or CTR) points at.  With LK set, a
// call to a register, known only to be refused: no semantics.
template <Reg Via, bool Links>
Form through(const char *name, std::vector<std::string> cs_ids, uint32_t match, bool (*valid)(uint32_t),
	Sampler sample)
{
	static_assert(Via == LR || Via == CTR, "a branch goes through LR or CTR");
	Form f{name, std::move(cs_ids), XL, match | Links, valid, Links ? Kind::Call : Kind::Branch,
		Links ? Semantics() : SEMANTICS(run_bcreg<Via>), Links ? nullptr : sample,
		Links ? std::vector<Field>{} : std::vector<Field>{Field::BO, Field::BI, Field::CTR}};
	f.via = Via;
	f.links = Links;
	return f;
}

// mtctr and mtlr, mfctr and mflr.  A move to LR is the one the proof asks
// about (special-registers).
template <Reg Spr> Form move_to(const char *name)
{
	return {name, {name}, SPR, 0x7c0003a6 | (Spr == CTR ? 9u : 8u) << 16, always,
		Spr == LR ? Kind::MoveToSpr : Kind::Plain, SEMANTICS(run_mtspr<Spr>), gen_any, {Field::RS}};
}
template <Reg Spr> Form move_from(const char *name)
{
	Form f{name, {name}, SPR, 0x7c0002a6 | (Spr == CTR ? 9u : 8u) << 16, always, Kind::Plain,
		SEMANTICS(run_mfspr<Spr>), gen_any, {Field::RT}};
	if (Spr == CTR)
		f.operands.push_back(Field::CTR);
	return f;
}

std::vector<Form> make_forms()
{
	using K = Kind;
	using F = Field;
	// Cases of the values read, and the CPU that has the form.
	auto also = [](Form f, std::vector<Case> cases, const char *cpu = nullptr) {
		f.cases = std::move(cases);
		f.cpu = cpu;
		return f;
	};
	auto op = [](Form f, Op o) {
		f.op = o;
		return f;
	};
	const std::vector<Field> CRL = {F::BT, F::BA, F::BB};
	return {
		op({"addi", {"addi", "li"}, P, 0x38000000, always, K::Plain, SEMANTICS(run_addi), gen_any,
			   {F::RT, F::RA, F::SI}},
			Op::AddImmediate),
		{"addis", {"addis", "lis"}, P, 0x3c000000, always, K::Plain, SEMANTICS(run_addis), gen_any,
			{F::RT, F::RA, F::SI}},
		{"addic", {"addic"}, P, 0x30000000, always, K::Plain, SEMANTICS(run_addic<false>), gen_addic,
			{F::RT, F::RA, F::SI}},
		{"addic.", {"addic"}, P, 0x34000000, always, K::Plain, SEMANTICS(run_addic<true>), gen_addic,
			{F::RT, F::RA, F::SI}},
		{"subfic", {"subfic"}, P, 0x20000000, always, K::Plain, SEMANTICS(run_subfic), gen_subfic,
			{F::RT, F::RA, F::SI}},
		{"ori", {"ori", "nop"}, P, 0x60000000, always, K::Plain, SEMANTICS(run_logi<24>), gen_any,
			{F::RS, F::RA, F::UI}},
		{"oris", {"oris"}, P, 0x64000000, always, K::Plain, SEMANTICS(run_logi<25>), gen_any,
			{F::RS, F::RA, F::UI}},
		{"xori", {"xori"}, P, 0x68000000, always, K::Plain, SEMANTICS(run_logi<26>), gen_any,
			{F::RS, F::RA, F::UI}},
		{"andi.", {"andi"}, P, 0x70000000, always, K::Plain, SEMANTICS(run_logi<28>), gen_any,
			{F::RS, F::RA, F::UI}},
		{"andis.", {"andis"}, P, 0x74000000, always, K::Plain, SEMANTICS(run_logi<29>), gen_any,
			{F::RS, F::RA, F::UI}},
		{"rlwinm", {"rlwinm", "clrlwi", "rotlwi", "slwi", "srwi"}, P, 0x54000000, always, K::Plain,
			SEMANTICS(run_rlwinm), gen_any, {F::RS, F::RA, F::SH, F::MB, F::ME, F::Rc}},
		op({"cmpi", {"cmpwi"}, 0xfc600000, 0x2c000000, always, K::Plain,
			   SEMANTICS(run_cmp<true, true>), gen_any, {F::BF, F::RA, F::SI}},
			Op::CompareImmediate),
		op({"cmpli", {"cmplwi"}, 0xfc600000, 0x28000000, always, K::Plain,
			   SEMANTICS(run_cmp<false, true>), gen_any, {F::BF, F::RA, F::UI}},
			Op::CompareImmediate),
		{"cmp", {"cmpw"}, 0xfc6007ff, 0x7c000000, always, K::Plain, SEMANTICS(run_cmp<true, false>),
			gen_any, {F::BF, F::RA, F::RB}},
		{"cmpl", {"cmplw"}, 0xfc6007ff, 0x7c000040, always, K::Plain,
			SEMANTICS(run_cmp<false, false>), gen_any, {F::BF, F::RA, F::RB}},
		{"add", {"add"}, X, 0x7c000214, always, K::Plain, SEMANTICS(run_xo<266>), gen_any,
			{F::RT, F::RA, F::RB, F::Rc}},
		{"subf", {"subf"}, X, 0x7c000050, always, K::Plain, SEMANTICS(run_xo<40>), gen_any,
			{F::RT, F::RA, F::RB, F::Rc}},
		{"neg", {"neg"}, X, 0x7c0000d0, rb_zero, K::Plain, SEMANTICS(run_xo<104>), gen_any,
			{F::RT, F::RA, F::Rc}},
		{"or", {"or", "mr"}, X, 0x7c000378, always, K::Plain, SEMANTICS(run_xo<444>), gen_any,
			{F::RS, F::RA, F::RB, F::Rc}},
		{"and", {"and"}, X, 0x7c000038, always, K::Plain, SEMANTICS(run_xo<28>), gen_any,
			{F::RS, F::RA, F::RB, F::Rc}},
		{"xor", {"xor"}, X, 0x7c000278, always, K::Plain, SEMANTICS(run_xo<316>), gen_any,
			{F::RS, F::RA, F::RB, F::Rc}},
		{"nor", {"nor", "not"}, X, 0x7c0000f8, always, K::Plain, SEMANTICS(run_xo<124>), gen_any,
			{F::RS, F::RA, F::RB, F::Rc}},
		{"extsb", {"extsb"}, X, 0x7c000774, rb_zero, K::Plain, SEMANTICS(run_xo<954>), gen_any,
			{F::RS, F::RA, F::Rc}},
		load<1, false, false>("lbz", 0x88000000),
		load<1, false, true>("lbzu", 0x8c000000),
		load<1, true, false>("lbzx", 0x7c0000ae),
		load<1, true, true>("lbzux", 0x7c0000ee),
		load<2, false, false>("lhz", 0xa0000000),
		load<2, false, true>("lhzu", 0xa4000000),
		load<2, true, true>("lhzux", 0x7c00026e),
		load<2, true, false>("lhzx", 0x7c00022e),
		load<4, false, false>("lwz", 0x80000000),
		load<4, false, true>("lwzu", 0x84000000),
		load<4, true, false>("lwzx", 0x7c00002e),
		store<1, false, false>("stb", 0x98000000),
		store<1, false, true>("stbu", 0x9c000000),
		store<2, false, false>("sth", 0xb0000000),
		store<2, false, true>("sthu", 0xb4000000),
		store<4, false, false>("stw", 0x90000000),
		store<4, false, true>("stwu", 0x94000000),
		store<1, true, false>("stbx", 0x7c0001ae),
		store<2, true, false>("sthx", 0x7c00032e),
		store<4, true, false>("stwx", 0x7c00012e),
		store<1, true, true>("stbux", 0x7c0001ee),
		store<4, true, true>("stwux", 0x7c00016e),
		move_to<CTR>("mtctr"),
		move_to<LR>("mtlr"),
		move_from<CTR>("mfctr"),
		move_from<LR>("mflr"),
		{"crand", {"crand"}, XRc, 0x4c000202, always, K::Plain, SEMANTICS(run_crlogic<257>), gen_any,
			CRL},
		{"crandc", {"crandc"}, XRc, 0x4c000102, always, K::Plain, SEMANTICS(run_crlogic<129>),
			gen_any, CRL},
		{"creqv", {"creqv", "crset"}, XRc, 0x4c000242, always, K::Plain, SEMANTICS(run_crlogic<289>),
			gen_any, CRL},
		{"crnand", {"crnand"}, XRc, 0x4c0001c2, always, K::Plain, SEMANTICS(run_crlogic<225>),
			gen_any, CRL},
		{"crnor", {"crnor", "crnot"}, XRc, 0x4c000042, always, K::Plain, SEMANTICS(run_crlogic<33>),
			gen_any, CRL},
		{"cror", {"cror", "crmove"}, XRc, 0x4c000382, always, K::Plain, SEMANTICS(run_crlogic<449>),
			gen_any, CRL},
		{"crorc", {"crorc"}, XRc, 0x4c000342, always, K::Plain, SEMANTICS(run_crlogic<417>), gen_any,
			CRL},
		{"crxor", {"crxor", "crclr"}, XRc, 0x4c000182, always, K::Plain, SEMANTICS(run_crlogic<193>),
			gen_any, CRL},
		{"mcrf", {"mcrf"}, 0xfc63ffff, 0x4c000000, always, K::Plain, SEMANTICS(run_mcrf), gen_any,
			{F::BF, F::BFA}},
		also({"mtcrf", {"mtcrf", "mtcr"}, 0xfc100fff, 0x7c000120, always, K::Plain,
			     SEMANTICS(run_mtcrf), gen_mtcrf, {F::RS, F::FXM}},
			{{"FXM = every field", fxm_all}}),
		relative<false>("b", {"b"}, 0x48000000, false),
		relative<true>("bl", {"bl"}, 0x48000000, false),
		relative<false>(
			"bc", {"bc", "bdnz", "bdnzf", "bdnzt", "bdz", "bdzf", "bdzt"}, 0x40000000, true),
		through<LR, false>("bclr",
			{"bclr", "bdnzlr", "bdnztlr", "bdzflr", "bdzlr", "bdztlr", "blr", "bdnzflr"},
			0x4c000020, bo_ok, gen_bclr),
		through<CTR, false>("bcctr", {"bcctr", "bctr"}, 0x4c000420, bcctr_ok, gen_bcctr),
		relative<true>("bcl", {"bcl", "bdnzfl", "bdnzl", "bdnztl", "bdzfl", "bdzl", "bdztl"},
			0x40000000, true),
		// Forms some -mcpu values bring.  lmw and stmw move a word a
		// register: one access each.
		also({"isel", {"isel"}, 0xfc00003f, 0x7c00001e, always, K::Plain, SEMANTICS(run_isel),
			     gen_any, {F::RT, F::RA, F::RB, F::BC}},
			{{"CR bit BC set", bc_set}, {"CR bit BC clear", bc_clear}}, "e500mc"),
		also({"addze", {"addze"}, X, 0x7c000194, rb_zero, K::Plain, SEMANTICS(run_addze), gen_addze,
			     {F::RT, F::RA, F::Rc}},
			{{"CA = 0", ca_clear}, {"CA = 1", ca_set}, {"a carry out", ca_out}}),
		also({"cntlzw", {"cntlzw"}, X, 0x7c000034, rb_zero, K::Plain, SEMANTICS(run_cntlzw),
			     gen_cntlzw, {F::RS, F::RA, F::Rc}},
			{{"rS = 0", rs_zero}, {"the top bit of rS set", rs_top}}),
		also({"srw", {"srw"}, X, 0x7c000430, always, K::Plain, SEMANTICS(run_shift<true>), gen_shift,
			     {F::RS, F::RA, F::RB, F::Rc}},
			{{"a shift of 32 or more", rb_32}, {"a shift of 1 to 31", rb_below_32},
				{"rB above bit 26 set", rb_high}}),
		also({"slw", {"slw"}, X, 0x7c000030, always, K::Plain, SEMANTICS(run_shift<false>), gen_shift,
			     {F::RS, F::RA, F::RB, F::Rc}},
			{{"a shift of 32 or more", rb_32}, {"a shift of 1 to 31", rb_below_32},
				{"rB above bit 26 set", rb_high}}),
		also({"mulli", {"mulli"}, P, 0x1c000000, always, K::Plain, SEMANTICS(run_mulli), gen_any,
			     {F::RT, F::RA, F::SI}},
			{{"the product overflows", product_overflows}, {"the product fits", product_fits},
				{"rA negative", ra_negative}}),
		{"mfcr", {"mfcr"}, 0xfc1fffff, 0x7c000026, always, K::Plain, SEMANTICS(run_mfcr), gen_any,
			{F::RT}},
		multiple<false>("lmw", 0xb8000000, {"rD = 31", rt_31}),
		multiple<true>("stmw", 0xbc000000, {"rS = 31", rt_31}),
		// Known only to be refused: calls to a register, and the store of a
		// cache block.
		through<LR, true>("bclrl",
			{"bclrl", "bdnzflrl", "bdnzlrl", "bdnztlrl", "bdzflrl", "bdzlrl", "bdztlrl", "blrl"},
			0x4c000020, always, nullptr),
		through<CTR, true>("bcctrl", {"bcctrl", "bctrl"}, 0x4c000420, always, nullptr),
		{"dcbz", {"dcbz"}, 0xffe007ff, 0x7c0007ec, always, K::Store, {}, nullptr},
	};
}

} // namespace

const std::vector<Form> &forms()
{
	static const std::vector<Form> all = make_forms();
	return all;
}

template <class T> StepOf<T> step(const Form &f, uint32_t word, uint32_t pc, const StateOf<T> &st)
{
	if (!f.run)
		throw std::logic_error(
			std::string("internal error: the form ") + f.name + " has no semantics");
	StepOf<T> out{st, {}, {}};
	out.next = f.run(domain_of(st), word, pc, out.state, out.accesses);
	return out;
}
template Step step(const Form &, uint32_t, uint32_t, const State &);
template StepOf<Num> step(const Form &, uint32_t, uint32_t, const StateOf<Num> &);

const Form *form_named(const std::string &name)
{
	for (const Form &f : forms())
		if (name == f.name)
			return &f;
	return nullptr;
}

uint32_t Form::field(Field f, uint32_t word) const { return fld(f, word); }

uint32_t Form::encode(std::initializer_list<std::pair<Field, uint32_t>> values) const
{
	uint32_t w = match;
	for (auto [f, v] : values) {
		FieldAt a = field_at(f);
		if (!has(f) || !a.bits)
			throw std::logic_error(
				std::string("internal error: the form ") + name + " has no field " + a.name);
		w |= (v & ((1u << a.bits) - 1)) << a.lsb;
	}
	return w;
}

bool Form::has(Field f) const { return std::find(operands.begin(), operands.end(), f) != operands.end(); }

namespace {

// Every case of F's operands, each with whether WORD from REGS shows it.
void each_case(const Form &f, uint32_t word, const Regs &regs,
	const std::function<void(const std::string &, bool)> &say)
{
	std::vector<FieldAt> regs_of;
	for (Field x : f.operands) {
		FieldAt a = field_at(x);
		uint32_t v = word >> a.lsb & ((1u << a.bits) - 1);
		std::string n = a.name;
		switch (a.sort) {
		case Sort::Reg:
			say(n + " = 0", v == 0);
			regs_of.push_back(a);
			break;
		case Sort::Imm: {
			bool top = v >> (a.bits - 1) & 1;
			std::string what = a.bits == 1 ? n : "the top bit of " + n;
			say(what + " set", top);
			say(what + " clear", !top);
			break;
		}
		case Sort::CrField:
		case Sort::CrBit:
			for (unsigned k = 0; k < 8; k++)
				say(n + (a.sort == Sort::CrField ? " = cr" : " in cr") + std::to_string(k),
					(a.sort == Sort::CrField ? v : v / 4) == k);
			break;
		case Sort::Every:
			for (unsigned k = 0; k < 32; k++)
				say(n + " = " + std::to_string(k), v == k);
			break;
		case Sort::OneField:
			for (unsigned k = 0; k < 8; k++)
				say(n + " = cr" + std::to_string(k) + " alone", v == 0x80u >> k);
			break;
		case Sort::Ctr:
			say("CTR = 0", regs[CTR] == 0);
			say("CTR = 1", regs[CTR] == 1);
			break;
		}
	}
	for (const Case &k : f.cases)
		say(k.name, k.shown(word, regs));
	// rA first, then rB, then rD or rS.  Two operands naming r0 show the
	// case of r0, which a load reads as zero, not the case of one register
	// read twice: that takes another register.
	auto rank = [](const FieldAt &a) { return a.lsb == 16 ? 0 : a.lsb == 11 ? 1 : 2; };
	for (size_t i = 0; i < regs_of.size(); i++)
		for (size_t j = 0; j < regs_of.size(); j++)
			if (rank(regs_of[i]) < rank(regs_of[j])) {
				uint32_t a = word >> regs_of[i].lsb & 31, b = word >> regs_of[j].lsb & 31;
				say(std::string(regs_of[i].name) + " = " + regs_of[j].name, a == b && a != 0);
			}
}

} // namespace

std::vector<std::string> sample_cases(const Form &f)
{
	// A case is asked for when some valid word of the form shows it: a
	// fixed search over the form's free bits, with CTR at each of its cases.
	std::set<std::string> possible;
	std::mt19937 g(1);
	Regs regs;
	for (unsigned i = 0; i < 8192; i++) {
		uint32_t word = f.match | (g() & ~f.mask);
		regs[CTR] = i % 2;
		if (f.valid(word))
			each_case(f, word, regs, [&](const std::string &n, bool shown) {
				if (shown)
					possible.insert(n);
			});
	}
	// A form's own cases are of the values it reads: always asked for.
	for (const Case &k : f.cases)
		possible.insert(k.name);
	std::vector<std::string> out;
	each_case(f, f.match, regs, [&](const std::string &n, bool) {
		if (possible.count(n))
			out.push_back(n);
	});
	return out;
}

std::vector<std::string> cases_shown(const Form &f, uint32_t word, const Regs &regs)
{
	std::vector<std::string> out;
	each_case(f, word, regs, [&](const std::string &n, bool shown) {
		if (shown)
			out.push_back(n);
	});
	return out;
}
