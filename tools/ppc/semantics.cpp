/* SPDX-License-Identifier: MIT */
// What each known instruction form does, written from the architecture's
// description of 32-bit PowerPC (user mode, no floating point).  Bit n of
// the architecture's numbering is bit 31 - n here.
#include "semantics.h"

#include <string>

using z3::expr;

std::string
var_name(unsigned v)
{
	if (v < 32)
		return "r" + std::to_string(v);
	if (v < 40)
		return "cr" + std::to_string(v - CR0);
	switch (v) {
	case XER: return "xer";
	case CTR: return "ctr";
	case LR: return "lr";
	default: return "loads";
	}
}

expr
State::cr() const
{
	expr cr = v[CR0];
	for (unsigned i = 1; i < 8; i++)
		cr = z3::concat(cr, v[CR0 + i]);
	return cr;
}

void
State::set_cr(const expr &cr32)
{
	for (unsigned i = 0; i < 8; i++)
		v[CR0 + i] = cr32.extract(31 - 4 * i, 28 - 4 * i).simplify();
}

State
fresh_state(z3::context &c, const std::string &prefix)
{
	State st;
	for (unsigned i = 0; i < NVARS; i++) {
		unsigned bits = (i >= CR0 && i < CR0 + 8) ? 4 : 32;
		st.v.push_back(c.bv_const((prefix + var_name(i)).c_str(), bits));
	}
	return st;
}

namespace {

// Fields of the instruction word.
unsigned opRT(uint32_t w) { return w >> 21 & 31; }
unsigned opRA(uint32_t w) { return w >> 16 & 31; }
unsigned opRB(uint32_t w) { return w >> 11 & 31; }
int32_t opSI(uint32_t w) { return int16_t(w & 0xffff); }
uint32_t opUI(uint32_t w) { return w & 0xffff; }
bool opRc(uint32_t w) { return w & 1; }
unsigned opBF(uint32_t w) { return w >> 23 & 7; }
unsigned opBO(uint32_t w) { return w >> 21 & 31; }
unsigned opBI(uint32_t w) { return w >> 16 & 31; }
int32_t opBD(uint32_t w) { return int16_t(w & 0xfffc); }
int32_t opLI(uint32_t w) { return int32_t((w & 0x03fffffc) << 6) >> 6; }
unsigned opSH(uint32_t w) { return w >> 11 & 31; }
unsigned opMB(uint32_t w) { return w >> 6 & 31; }
unsigned opME(uint32_t w) { return w >> 1 & 31; }

expr num(z3::context &c, uint32_t x) { return c.bv_val(x, 32); }
expr bit(const expr &x, unsigned lsb) { return x.extract(lsb, lsb); }

expr so(State &st) { return bit(st.v[XER], 31); }
// CR bit B, in the architecture's numbering of CR bits.
expr cr_bit(State &st, unsigned b) { return bit(st.v[CR0 + b / 4], 3 - b % 4); }

void
set_ca(State &st, const expr &carry) // carry: 1-bit
{
	expr x = st.v[XER];
	st.v[XER] = z3::concat(x.extract(31, 30), z3::concat(carry, x.extract(28, 0))).simplify();
}

// A CR field from a comparison: LT GT EQ SO.
expr
cr_field(const expr &lt, const expr &gt, State &st)
{
	z3::context &c = lt.ctx();
	expr b1 = c.bv_val(1, 1), b0 = c.bv_val(0, 1);
	expr eq = !lt && !gt;
	return z3::concat(z3::ite(lt, b1, b0),
		z3::concat(z3::ite(gt, b1, b0), z3::concat(z3::ite(eq, b1, b0), so(st)))).simplify();
}

void
record(State &st, unsigned rd, const expr &value, bool rc)
{
	st.r(rd) = value.simplify();
	if (rc) {
		expr zero = value.ctx().bv_val(0, 32);
		st.v[CR0] = cr_field(value < zero, value > zero, st);
	}
}

expr ra_or_zero(z3::context &c, State &st, uint32_t w) { return opRA(w) ? st.r(opRA(w)) : num(c, 0); }

std::vector<Next> fall(z3::context &c, uint32_t pc) { return {{c.bool_val(true), num(c, pc + 4)}}; }

// Carry out of A + B + CIN (CIN 1-bit), 1-bit.
expr
carry(const expr &a, const expr &b, const expr &cin)
{
	expr wide = z3::zext(a, 1) + z3::zext(b, 1) + z3::zext(cin, 32);
	return wide.extract(32, 32);
}

uint32_t
rotmask(unsigned mb, unsigned me)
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
expr
branch_cond(z3::context &c, uint32_t w, State &st)
{
	unsigned bo = opBO(w), bi = opBI(w);
	expr ok = c.bool_val(true);
	if (!(bo & 4)) {
		st.v[CTR] = (st.v[CTR] - 1).simplify();
		expr zero = st.v[CTR] == 0;
		ok = (bo & 2) ? zero : !zero;
	}
	if (!(bo & 16)) {
		expr b = cr_bit(st, bi) == c.bv_val(bo >> 3 & 1, 1);
		ok = ok && b;
	}
	return ok.simplify();
}

std::vector<Next>
branch_to(z3::context &c, const expr &cond, const expr &target, uint32_t pc)
{
	if (cond.is_true())
		return {{cond, target}};
	return {{cond, target}, {!cond, num(c, pc + 4)}};
}

// Random operands.
uint32_t reg(std::mt19937 &g) { return g() % 32; }

// A base register (not r0) and the value it needs for EA to land in the
// data window; returns the register.
unsigned
aim(std::mt19937 &g, uint32_t regs[36], int32_t offset, unsigned avoid)
{
	unsigned ra;
	do
		ra = 1 + g() % 31;
	while (ra == avoid);
	uint32_t ea = DATA_WINDOW + 0x100 + g() % (DATA_WINDOW_END - DATA_WINDOW - 0x200);
	regs[ra] = ea - uint32_t(offset);
	return ra;
}

bool always(uint32_t) { return true; }
bool update_ok(uint32_t w) { return opRA(w) != 0 && opRA(w) != opRT(w); }
bool bo_ok(uint32_t w) { unsigned bo = opBO(w); return !(bo & 16 && bo & 4) || bo == 20; }
bool bcctr_ok(uint32_t w) { return bo_ok(w) && (opBO(w) & 4); }

uint32_t
bo_any(std::mt19937 &g)
{
	unsigned bo;
	do
		bo = g() % 32;
	while (!bo_ok(bo << 21));
	return bo;
}

// Instruction words from their fields.
uint32_t dform(unsigned op, unsigned rt, unsigned ra, uint32_t d) { return op << 26 | rt << 21 | ra << 16 | (d & 0xffff); }
uint32_t xform(unsigned xo, unsigned rt, unsigned ra, unsigned rb, unsigned rc) { return 31u << 26 | rt << 21 | ra << 16 | rb << 11 | xo << 1 | rc; }

// A displacement within 0x7ff0 bytes, so the target stays in the code window.
int32_t disp(std::mt19937 &g) { return (int32_t(g() % 0x3ff8) - 0x1ffc) * 4; }

// --- the forms ---

std::vector<Next>
run_addi(z3::context &c, uint32_t w, uint32_t pc, State &st, Memory &)
{
	record(st, opRT(w), ra_or_zero(c, st, w) + num(c, opSI(w)), false);
	return fall(c, pc);
}
uint32_t gen_addi(std::mt19937 &g, uint32_t[36]) { return dform(14, reg(g), reg(g), g()); }

std::vector<Next>
run_addis(z3::context &c, uint32_t w, uint32_t pc, State &st, Memory &)
{
	record(st, opRT(w), ra_or_zero(c, st, w) + num(c, uint32_t(opSI(w)) << 16), false);
	return fall(c, pc);
}
uint32_t gen_addis(std::mt19937 &g, uint32_t[36]) { return dform(15, reg(g), reg(g), g()); }

template <bool Dot>
std::vector<Next>
run_addic(z3::context &c, uint32_t w, uint32_t pc, State &st, Memory &)
{
	expr a = st.r(opRA(w)), b = num(c, opSI(w));
	set_ca(st, carry(a, b, c.bv_val(0, 1)));
	record(st, opRT(w), a + b, Dot);
	return fall(c, pc);
}
// Often rA + SI lands next to a carry.
uint32_t
gen_carry(std::mt19937 &g, uint32_t regs[36], unsigned op, bool negate)
{
	unsigned rt = reg(g), ra = reg(g);
	uint32_t si = g() & 0xffff;
	if (g() % 2) {
		uint32_t want = uint32_t(-int32_t(int16_t(si))) + g() % 3 - 1;
		regs[ra] = negate ? ~want : want;
	}
	return dform(op, rt, ra, si);
}
uint32_t gen_addic(std::mt19937 &g, uint32_t regs[36]) { return gen_carry(g, regs, 12, false); }
uint32_t gen_addic_dot(std::mt19937 &g, uint32_t regs[36]) { return gen_carry(g, regs, 13, false); }

std::vector<Next>
run_subfic(z3::context &c, uint32_t w, uint32_t pc, State &st, Memory &)
{
	expr a = ~st.r(opRA(w)), b = num(c, opSI(w));
	set_ca(st, carry(a, b, c.bv_val(1, 1)));
	record(st, opRT(w), a + b + 1, false);
	return fall(c, pc);
}
uint32_t gen_subfic(std::mt19937 &g, uint32_t regs[36]) { return gen_carry(g, regs, 8, true); }

// Logical immediates: rA = rS op UI, andi. always records.
template <int Op>
std::vector<Next>
run_logi(z3::context &c, uint32_t w, uint32_t pc, State &st, Memory &)
{
	expr s = st.r(opRT(w));
	switch (Op) {
	case 24: record(st, opRA(w), s | num(c, opUI(w)), false); break;
	case 25: record(st, opRA(w), s | num(c, opUI(w) << 16), false); break;
	case 26: record(st, opRA(w), s ^ num(c, opUI(w)), false); break;
	case 28: record(st, opRA(w), s & num(c, opUI(w)), true); break;
	case 29: record(st, opRA(w), s & num(c, opUI(w) << 16), true); break;
	}
	return fall(c, pc);
}
template <int Op> uint32_t gen_logi(std::mt19937 &g, uint32_t[36]) { return dform(Op, reg(g), reg(g), g()); }

std::vector<Next>
run_rlwinm(z3::context &c, uint32_t w, uint32_t pc, State &st, Memory &)
{
	expr s = st.r(opRT(w));
	expr rot = opSH(w) ? (z3::shl(s, opSH(w)) | z3::lshr(s, 32 - opSH(w))) : s;
	record(st, opRA(w), rot & num(c, rotmask(opMB(w), opME(w))), opRc(w));
	return fall(c, pc);
}
uint32_t gen_rlwinm(std::mt19937 &g, uint32_t[36]) { return 21u << 26 | (g() & 0x03ffffff); }

// Compares: BF, then rA against an immediate or rB.
template <bool Signed, bool Imm>
std::vector<Next>
run_cmp(z3::context &c, uint32_t w, uint32_t pc, State &st, Memory &)
{
	expr a = st.r(opRA(w));
	expr b = Imm ? num(c, Signed ? uint32_t(opSI(w)) : opUI(w)) : st.r(opRB(w));
	expr lt = Signed ? a < b : z3::ult(a, b);
	expr gt = Signed ? a > b : z3::ugt(a, b);
	st.v[CR0 + opBF(w)] = cr_field(lt, gt, st);
	return fall(c, pc);
}
uint32_t gen_cmpi(std::mt19937 &g, uint32_t[36]) { return 11u << 26 | (g() % 8) << 23 | reg(g) << 16 | (g() & 0xffff); }
uint32_t gen_cmpli(std::mt19937 &g, uint32_t[36]) { return 10u << 26 | (g() % 8) << 23 | reg(g) << 16 | (g() & 0xffff); }
uint32_t gen_cmp(std::mt19937 &g, uint32_t[36]) { return xform(0, (g() % 8) << 2, reg(g), reg(g), 0); }
uint32_t gen_cmpl(std::mt19937 &g, uint32_t[36]) { return xform(32, (g() % 8) << 2, reg(g), reg(g), 0); }

// Register-register arithmetic and logic (OE = 0).
template <int Xo>
std::vector<Next>
run_xo(z3::context &c, uint32_t w, uint32_t pc, State &st, Memory &)
{
	(void)c;
	expr a = st.r(opRA(w)), b = st.r(opRB(w)), s = st.r(opRT(w));
	switch (Xo) {
	case 266: record(st, opRT(w), a + b, opRc(w)); break;
	case 40: record(st, opRT(w), b - a, opRc(w)); break;
	case 104: record(st, opRT(w), -a, opRc(w)); break;
	case 444: record(st, opRA(w), s | b, opRc(w)); break;
	case 28: record(st, opRA(w), s & b, opRc(w)); break;
	case 316: record(st, opRA(w), s ^ b, opRc(w)); break;
	case 124: record(st, opRA(w), ~(s | b), opRc(w)); break;
	case 954: record(st, opRA(w), z3::sext(s.extract(7, 0), 24), opRc(w)); break;
	}
	return fall(c, pc);
}
template <int Xo> uint32_t gen_xo(std::mt19937 &g, uint32_t[36])
{
	unsigned rb = (Xo == 104 || Xo == 954) ? 0 : reg(g);
	return xform(Xo, reg(g), reg(g), rb, g() & 1);
}
bool rb_zero(uint32_t w) { return opRB(w) == 0; }

expr
ea(z3::context &c, uint32_t w, State &st, bool indexed)
{
	return (ra_or_zero(c, st, w) + (indexed ? st.r(opRB(w)) : num(c, opSI(w)))).simplify();
}

// Loads: D-form (disp) or X-form (index), with or without update.
template <unsigned Width, bool Indexed, bool Update>
std::vector<Next>
run_load(z3::context &c, uint32_t w, uint32_t pc, State &st, Memory &mem)
{
	// An update form with rA = 0 is no valid word, so rA is its base.
	expr addr = ea(c, w, st, Indexed);
	expr value = mem.load(st, addr, Width);
	st.r(opRT(w)) = z3::zext(value, 32 - 8 * Width).simplify();
	if (Update)
		st.r(opRA(w)) = addr;
	return fall(c, pc);
}
template <unsigned Op, bool Update>
uint32_t gen_load_d(std::mt19937 &g, uint32_t regs[36])
{
	int32_t d = int16_t(g());
	unsigned rt = reg(g);
	unsigned ra = aim(g, regs, d, Update ? rt : 32);
	return dform(Op, rt, ra, d);
}
template <unsigned Xo, bool Update>
uint32_t gen_load_x(std::mt19937 &g, uint32_t regs[36])
{
	unsigned rt = reg(g), rb = reg(g);
	uint32_t ea = DATA_WINDOW + 0x100 + g() % (DATA_WINDOW_END - DATA_WINDOW - 0x200);
	// rA = 0 means no base at all, where the form allows it.
	if (!Update && g() % 4 == 0) {
		regs[rb] = ea;
		return xform(Xo, rt, 0, rb, 0);
	}
	unsigned ra;
	do
		ra = 1 + g() % 31;
	while ((Update && ra == rt) || ra == rb);
	regs[rb] = (g() & 1) ? g() : g() % 64;
	regs[ra] = ea - regs[rb];
	return xform(Xo, rt, ra, rb, 0);
}

// Moves to and from CTR and LR.
template <unsigned Spr>
std::vector<Next>
run_mtspr(z3::context &c, uint32_t w, uint32_t pc, State &st, Memory &)
{
	st.v[Spr == 9 ? CTR : LR] = st.r(opRT(w));
	return fall(c, pc);
}
template <unsigned Spr>
std::vector<Next>
run_mfspr(z3::context &c, uint32_t w, uint32_t pc, State &st, Memory &)
{
	st.r(opRT(w)) = st.v[Spr == 9 ? CTR : LR];
	return fall(c, pc);
}
template <unsigned Xo, unsigned Spr> uint32_t gen_spr(std::mt19937 &g, uint32_t[36]) { return xform(Xo, reg(g), Spr, 0, 0); }

// CR logic: bit BT = BA op BB.

template <unsigned Xo>
std::vector<Next>
run_crlogic(z3::context &c, uint32_t w, uint32_t pc, State &st, Memory &)
{
	expr a = cr_bit(st, opRA(w)), b = cr_bit(st, opRB(w));
	expr r = a;
	switch (Xo) {
	case 257: r = a & b; break;
	case 129: r = a & ~b; break;
	case 289: r = ~(a ^ b); break;
	case 225: r = ~(a & b); break;
	case 33: r = ~(a | b); break;
	case 449: r = a | b; break;
	case 417: r = a | ~b; break;
	case 193: r = a ^ b; break;
	}
	unsigned bt = opRT(w), f = bt / 4, at = 3 - bt % 4;
	expr old = st.v[CR0 + f];
	expr field = at == 3 ? z3::concat(r, old.extract(2, 0))
		: at == 0 ? z3::concat(old.extract(3, 1), r)
		: z3::concat(old.extract(3, at + 1), z3::concat(r, old.extract(at - 1, 0)));
	st.v[CR0 + f] = field.simplify();
	return fall(c, pc);
}
template <unsigned Xo> uint32_t gen_crlogic(std::mt19937 &g, uint32_t[36])
{
	return 19u << 26 | reg(g) << 21 | reg(g) << 16 | reg(g) << 11 | Xo << 1;
}

std::vector<Next>
run_mcrf(z3::context &c, uint32_t w, uint32_t pc, State &st, Memory &)
{
	st.v[CR0 + opBF(w)] = st.v[CR0 + (w >> 18 & 7)];
	return fall(c, pc);
}
uint32_t gen_mcrf(std::mt19937 &g, uint32_t[36]) { return 19u << 26 | (g() % 8) << 23 | (g() % 8) << 18; }

// Branches.
std::vector<Next>
run_b(z3::context &c, uint32_t w, uint32_t pc, State &st, Memory &)
{
	if (w & 1)
		st.v[LR] = num(c, pc + 4);
	return {{c.bool_val(true), num(c, pc + opLI(w))}};
}
uint32_t gen_b(std::mt19937 &g, uint32_t[36]) { return 18u << 26 | (disp(g) & 0x03fffffc); }
uint32_t gen_bl(std::mt19937 &g, uint32_t[36]) { return gen_b(g, nullptr) | 1; }

// bcl links whether or not it branches: position-independent code takes
// its own address with it.
std::vector<Next>
run_bc(z3::context &c, uint32_t w, uint32_t pc, State &st, Memory &)
{
	expr cond = branch_cond(c, w, st);
	if (w & 1)
		st.v[LR] = num(c, pc + 4);
	return branch_to(c, cond, num(c, pc + opBD(w)), pc);
}
uint32_t gen_bc(std::mt19937 &g, uint32_t[36]) { return 16u << 26 | bo_any(g) << 21 | reg(g) << 16 | (disp(g) & 0xfffc); }
uint32_t gen_bcl(std::mt19937 &g, uint32_t regs[36]) { return gen_bc(g, regs) | 1; }

// mtcrf: the CR fields that FXM names, from the same bits of rS.
std::vector<Next>
run_mtcrf(z3::context &c, uint32_t w, uint32_t pc, State &st, Memory &)
{
	expr s = st.r(opRT(w));
	for (unsigned i = 0; i < 8; i++)
		if (w >> (19 - i) & 1)
			st.v[CR0 + i] = s.extract(31 - 4 * i, 28 - 4 * i).simplify();
	return fall(c, pc);
}
uint32_t gen_mtcrf(std::mt19937 &g, uint32_t[36]) { return 31u << 26 | reg(g) << 21 | (g() & 0xff) << 12 | 144 << 1; }

// The target register (LR or CTR), word-aligned, read before CTR counts
// down.
template <unsigned Reg>
std::vector<Next>
run_bcreg(z3::context &c, uint32_t w, uint32_t pc, State &st, Memory &)
{
	expr target = (st.v[Reg] & num(c, ~3u)).simplify();
	expr cond = branch_cond(c, w, st);
	return branch_to(c, cond, target, pc);
}
// A target register that points into the code window.
uint32_t aim_code(std::mt19937 &g) { return CODE_WINDOW + 0x100 + g() % (CODE_WINDOW_END - CODE_WINDOW - 0x200); }
uint32_t gen_bclr(std::mt19937 &g, uint32_t regs[36])
{
	regs[35] = aim_code(g);
	return 19u << 26 | bo_any(g) << 21 | reg(g) << 16 | 16 << 1;
}
uint32_t gen_bcctr(std::mt19937 &g, uint32_t regs[36])
{
	regs[34] = aim_code(g);
	unsigned bo;
	do
		bo = bo_any(g);
	while (!(bo & 4));
	return 19u << 26 | bo << 21 | reg(g) << 16 | 528 << 1;
}

const uint32_t P = 0xfc000000;     // primary opcode only
const uint32_t X = 0xfc0007fe;     // primary and extended, Rc free
const uint32_t XRc = 0xfc0007ff;   // and Rc 0
const uint32_t SPR = 0xfc1fffff;   // mtspr/mfspr with one SPR
const uint32_t XL = 0xfc00ffff;    // branch to LR/CTR, BH 0

std::vector<Form>
make_forms()
{
	using K = Kind;
	return {
		{"addi", {"addi", "li"}, P, 0x38000000, always, K::Plain, run_addi, gen_addi},
		{"addis", {"addis", "lis"}, P, 0x3c000000, always, K::Plain, run_addis, gen_addis},
		{"addic", {"addic"}, P, 0x30000000, always, K::Plain, run_addic<false>, gen_addic},
		{"addic.", {"addic"}, P, 0x34000000, always, K::Plain, run_addic<true>, gen_addic_dot},
		{"subfic", {"subfic"}, P, 0x20000000, always, K::Plain, run_subfic, gen_subfic},
		{"ori", {"ori", "nop"}, P, 0x60000000, always, K::Plain, run_logi<24>, gen_logi<24>},
		{"oris", {"oris"}, P, 0x64000000, always, K::Plain, run_logi<25>, gen_logi<25>},
		{"xori", {"xori"}, P, 0x68000000, always, K::Plain, run_logi<26>, gen_logi<26>},
		{"andi.", {"andi"}, P, 0x70000000, always, K::Plain, run_logi<28>, gen_logi<28>},
		{"andis.", {"andis"}, P, 0x74000000, always, K::Plain, run_logi<29>, gen_logi<29>},
		{"rlwinm", {"rlwinm", "clrlwi", "rotlwi", "slwi", "srwi"}, P, 0x54000000, always, K::Plain,
			run_rlwinm, gen_rlwinm},
		{"cmpi", {"cmpwi"}, 0xfc600000, 0x2c000000, always, K::Plain, run_cmp<true, true>, gen_cmpi},
		{"cmpli", {"cmplwi"}, 0xfc600000, 0x28000000, always, K::Plain, run_cmp<false, true>, gen_cmpli},
		{"cmp", {"cmpw"}, 0xfc6007ff, 0x7c000000, always, K::Plain, run_cmp<true, false>, gen_cmp},
		{"cmpl", {"cmplw"}, 0xfc6007ff, 0x7c000040, always, K::Plain, run_cmp<false, false>, gen_cmpl},
		{"add", {"add"}, X, 0x7c000214, always, K::Plain, run_xo<266>, gen_xo<266>},
		{"subf", {"subf"}, X, 0x7c000050, always, K::Plain, run_xo<40>, gen_xo<40>},
		{"neg", {"neg"}, X, 0x7c0000d0, rb_zero, K::Plain, run_xo<104>, gen_xo<104>},
		{"or", {"or", "mr"}, X, 0x7c000378, always, K::Plain, run_xo<444>, gen_xo<444>},
		{"and", {"and"}, X, 0x7c000038, always, K::Plain, run_xo<28>, gen_xo<28>},
		{"xor", {"xor"}, X, 0x7c000278, always, K::Plain, run_xo<316>, gen_xo<316>},
		{"nor", {"nor", "not"}, X, 0x7c0000f8, always, K::Plain, run_xo<124>, gen_xo<124>},
		{"extsb", {"extsb"}, X, 0x7c000774, rb_zero, K::Plain, run_xo<954>, gen_xo<954>},
		{"lbz", {"lbz"}, P, 0x88000000, always, K::Load, run_load<1, false, false>, gen_load_d<34, false>},
		{"lbzu", {"lbzu"}, P, 0x8c000000, update_ok, K::Load, run_load<1, false, true>, gen_load_d<35, true>},
		{"lbzx", {"lbzx"}, XRc, 0x7c0000ae, always, K::Load, run_load<1, true, false>, gen_load_x<87, false>},
		{"lbzux", {"lbzux"}, XRc, 0x7c0000ee, update_ok, K::Load, run_load<1, true, true>, gen_load_x<119, true>},
		{"lhz", {"lhz"}, P, 0xa0000000, always, K::Load, run_load<2, false, false>, gen_load_d<40, false>},
		{"lhzu", {"lhzu"}, P, 0xa4000000, update_ok, K::Load, run_load<2, false, true>, gen_load_d<41, true>},
		{"lhzux", {"lhzux"}, XRc, 0x7c00026e, update_ok, K::Load, run_load<2, true, true>, gen_load_x<311, true>},
		{"lhzx", {"lhzx"}, XRc, 0x7c00022e, always, K::Load, run_load<2, true, false>, gen_load_x<279, false>},
		{"lwz", {"lwz"}, P, 0x80000000, always, K::Load, run_load<4, false, false>, gen_load_d<32, false>},
		{"lwzu", {"lwzu"}, P, 0x84000000, update_ok, K::Load, run_load<4, false, true>, gen_load_d<33, true>},
		{"lwzx", {"lwzx"}, XRc, 0x7c00002e, always, K::Load, run_load<4, true, false>, gen_load_x<23, false>},
		{"mtctr", {"mtctr"}, SPR, 0x7c0903a6, always, K::Plain, run_mtspr<9>, gen_spr<467, 9>},
		{"mtlr", {"mtlr"}, SPR, 0x7c0803a6, always, K::MoveToSpr, run_mtspr<8>, gen_spr<467, 8>},
		{"mfctr", {"mfctr"}, SPR, 0x7c0902a6, always, K::Plain, run_mfspr<9>, gen_spr<339, 9>},
		{"mflr", {"mflr"}, SPR, 0x7c0802a6, always, K::Plain, run_mfspr<8>, gen_spr<339, 8>},
		{"crand", {"crand"}, XRc, 0x4c000202, always, K::Plain, run_crlogic<257>, gen_crlogic<257>},
		{"crandc", {"crandc"}, XRc, 0x4c000102, always, K::Plain, run_crlogic<129>, gen_crlogic<129>},
		{"creqv", {"creqv", "crset"}, XRc, 0x4c000242, always, K::Plain, run_crlogic<289>, gen_crlogic<289>},
		{"crnand", {"crnand"}, XRc, 0x4c0001c2, always, K::Plain, run_crlogic<225>, gen_crlogic<225>},
		{"crnor", {"crnor", "crnot"}, XRc, 0x4c000042, always, K::Plain, run_crlogic<33>, gen_crlogic<33>},
		{"cror", {"cror", "crmove"}, XRc, 0x4c000382, always, K::Plain, run_crlogic<449>, gen_crlogic<449>},
		{"crorc", {"crorc"}, XRc, 0x4c000342, always, K::Plain, run_crlogic<417>, gen_crlogic<417>},
		{"crxor", {"crxor", "crclr"}, XRc, 0x4c000182, always, K::Plain, run_crlogic<193>, gen_crlogic<193>},
		{"mcrf", {"mcrf"}, 0xfc63ffff, 0x4c000000, always, K::Plain, run_mcrf, gen_mcrf},
		{"mtcrf", {"mtcrf", "mtcr"}, 0xfc100fff, 0x7c000120, always, K::Plain, run_mtcrf, gen_mtcrf},
		{"b", {"b"}, 0xfc000003, 0x48000000, always, K::Branch, run_b, gen_b},
		{"bl", {"bl"}, 0xfc000003, 0x48000001, always, K::Call, run_b, gen_bl},
		{"bc", {"bc", "bdnz", "bdnzf", "bdnzt", "bdz", "bdzf", "bdzt"}, 0xfc000003, 0x40000000, bo_ok,
			K::Branch, run_bc, gen_bc},
		{"bclr", {"bclr", "bdnzlr", "bdnztlr", "bdzflr", "bdzlr", "bdztlr", "blr", "bdnzflr"}, XL,
			0x4c000020, bo_ok, K::Branch, run_bcreg<LR>, gen_bclr},
		{"bcctr", {"bcctr", "bctr"}, XL, 0x4c000420, bcctr_ok, K::Branch, run_bcreg<CTR>, gen_bcctr},
		{"bcl", {"bcl", "bdnzfl", "bdnzl", "bdnztl", "bdzfl", "bdzl", "bdztl"}, 0xfc000003, 0x40000001,
			bo_ok, K::Call, run_bc, gen_bcl},
		// Known only to be refused: calls to a register, and every store.
		{"bclrl", {"bclrl", "bdnzflrl", "bdnzlrl", "bdnztlrl", "bdzflrl", "bdzlrl", "bdztlrl", "blrl"}, XL,
			0x4c000021, always, K::Call, nullptr, nullptr},
		{"bcctrl", {"bcctrl", "bctrl"}, XL, 0x4c000421, always, K::Call, nullptr, nullptr},
		{"stb", {"stb"}, P, 0x98000000, always, K::Store, nullptr, nullptr},
		{"stbu", {"stbu"}, P, 0x9c000000, always, K::Store, nullptr, nullptr},
		{"sth", {"sth"}, P, 0xb0000000, always, K::Store, nullptr, nullptr},
		{"sthu", {"sthu"}, P, 0xb4000000, always, K::Store, nullptr, nullptr},
		{"stw", {"stw"}, P, 0x90000000, always, K::Store, nullptr, nullptr},
		{"stwu", {"stwu"}, P, 0x94000000, always, K::Store, nullptr, nullptr},
		{"stmw", {"stmw"}, P, 0xbc000000, always, K::Store, nullptr, nullptr},
		{"stbx", {"stbx"}, XRc, 0x7c0001ae, always, K::Store, nullptr, nullptr},
		{"stwx", {"stwx"}, XRc, 0x7c00012e, always, K::Store, nullptr, nullptr},
		{"sthx", {"sthx"}, XRc, 0x7c00032e, always, K::Store, nullptr, nullptr},
		{"stbux", {"stbux"}, XRc, 0x7c0001ee, always, K::Store, nullptr, nullptr},
		{"stwux", {"stwux"}, XRc, 0x7c00016e, always, K::Store, nullptr, nullptr},
		{"dcbz", {"dcbz"}, 0xffe007ff, 0x7c0007ec, always, K::Store, nullptr, nullptr},
	};
}

} // namespace

const std::vector<Form> &
forms()
{
	static const std::vector<Form> all = make_forms();
	return all;
}

expr
effective_address(z3::context &c, uint32_t word, State &st)
{
	return ea(c, word, st, word >> 26 == 31);
}

const Form *
form_named(const std::string &name)
{
	for (const Form &f : forms())
		if (name == f.name)
			return &f;
	return nullptr;
}
