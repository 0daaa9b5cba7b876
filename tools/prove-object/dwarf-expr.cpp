/* SPDX-License-Identifier: MIT */
// The DWARF operations compilers emit for a routine's registers, frame and
// variables, over a path's state; see dwarf-expr.h.
#include "dwarf-expr.h"

#include "hex.h"

#include <dwarf.h>

using z3::expr;

// The three runs of 32 are named by their distance from the first, so DW_OP_breg0 + 1 is
// DW_OP_breg1. The rest come from the table, and an atom in neither is given by its number in hex,
// so that a refusal can name any operation.
std::string op_name(uint8_t a)
{
	if (a >= DW_OP_lit0 && a <= DW_OP_lit31)
		return "DW_OP_lit" + std::to_string(a - DW_OP_lit0);
	if (a >= DW_OP_reg0 && a <= DW_OP_reg31)
		return "DW_OP_reg" + std::to_string(a - DW_OP_reg0);
	if (a >= DW_OP_breg0 && a <= DW_OP_breg31)
		return "DW_OP_breg" + std::to_string(a - DW_OP_breg0);
	static const std::pair<uint8_t, const char *> names[] = {{DW_OP_addr, "DW_OP_addr"},
		{DW_OP_deref, "DW_OP_deref"}, {DW_OP_const1u, "DW_OP_const1u"},
		{DW_OP_const1s, "DW_OP_const1s"}, {DW_OP_const2u, "DW_OP_const2u"},
		{DW_OP_const2s, "DW_OP_const2s"}, {DW_OP_const4u, "DW_OP_const4u"},
		{DW_OP_const4s, "DW_OP_const4s"}, {DW_OP_const8u, "DW_OP_const8u"},
		{DW_OP_const8s, "DW_OP_const8s"}, {DW_OP_constu, "DW_OP_constu"},
		{DW_OP_consts, "DW_OP_consts"}, {DW_OP_dup, "DW_OP_dup"}, {DW_OP_drop, "DW_OP_drop"},
		{DW_OP_over, "DW_OP_over"}, {DW_OP_pick, "DW_OP_pick"}, {DW_OP_swap, "DW_OP_swap"},
		{DW_OP_rot, "DW_OP_rot"}, {DW_OP_xderef, "DW_OP_xderef"}, {DW_OP_abs, "DW_OP_abs"},
		{DW_OP_and, "DW_OP_and"}, {DW_OP_div, "DW_OP_div"}, {DW_OP_minus, "DW_OP_minus"},
		{DW_OP_mod, "DW_OP_mod"}, {DW_OP_mul, "DW_OP_mul"}, {DW_OP_neg, "DW_OP_neg"},
		{DW_OP_not, "DW_OP_not"}, {DW_OP_or, "DW_OP_or"}, {DW_OP_plus, "DW_OP_plus"},
		{DW_OP_plus_uconst, "DW_OP_plus_uconst"}, {DW_OP_shl, "DW_OP_shl"}, {DW_OP_shr, "DW_OP_shr"},
		{DW_OP_shra, "DW_OP_shra"}, {DW_OP_xor, "DW_OP_xor"}, {DW_OP_bra, "DW_OP_bra"},
		{DW_OP_eq, "DW_OP_eq"}, {DW_OP_ge, "DW_OP_ge"}, {DW_OP_gt, "DW_OP_gt"},
		{DW_OP_le, "DW_OP_le"}, {DW_OP_lt, "DW_OP_lt"}, {DW_OP_ne, "DW_OP_ne"},
		{DW_OP_skip, "DW_OP_skip"}, {DW_OP_regx, "DW_OP_regx"}, {DW_OP_fbreg, "DW_OP_fbreg"},
		{DW_OP_bregx, "DW_OP_bregx"}, {DW_OP_piece, "DW_OP_piece"},
		{DW_OP_deref_size, "DW_OP_deref_size"}, {DW_OP_xderef_size, "DW_OP_xderef_size"},
		{DW_OP_nop, "DW_OP_nop"}, {DW_OP_push_object_address, "DW_OP_push_object_address"},
		{DW_OP_call2, "DW_OP_call2"}, {DW_OP_call4, "DW_OP_call4"},
		{DW_OP_call_ref, "DW_OP_call_ref"}, {DW_OP_form_tls_address, "DW_OP_form_tls_address"},
		{DW_OP_call_frame_cfa, "DW_OP_call_frame_cfa"}, {DW_OP_bit_piece, "DW_OP_bit_piece"},
		{DW_OP_implicit_value, "DW_OP_implicit_value"}, {DW_OP_stack_value, "DW_OP_stack_value"},
		{DW_OP_implicit_pointer, "DW_OP_implicit_pointer"}, {DW_OP_addrx, "DW_OP_addrx"},
		{DW_OP_constx, "DW_OP_constx"}, {DW_OP_entry_value, "DW_OP_entry_value"},
		{DW_OP_const_type, "DW_OP_const_type"}, {DW_OP_regval_type, "DW_OP_regval_type"},
		{DW_OP_deref_type, "DW_OP_deref_type"}, {DW_OP_convert, "DW_OP_convert"},
		{DW_OP_reinterpret, "DW_OP_reinterpret"},
		{DW_OP_GNU_push_tls_address, "DW_OP_GNU_push_tls_address"},
		{DW_OP_GNU_entry_value, "DW_OP_GNU_entry_value"},
		{DW_OP_GNU_parameter_ref, "DW_OP_GNU_parameter_ref"}};
	for (const auto &n : names)
		if (n.first == a)
			return n.second;
	return "DW_OP_0x" + hex_digits(a);
}

// The numbers must agree with reg_value's and with the columns read_unwind_table asks for. The CR
// fields start at 68, so 70 is cr2.
std::string dw_register_name(unsigned r)
{
	if (r < 32)
		return "r" + std::to_string(r);
	if (r == 65)
		return "lr";
	if (r == 66)
		return "ctr";
	if (r >= 68 && r < 76)
		return "cr" + std::to_string(r - 68);
	return "DWARF register " + std::to_string(r);
}

namespace {

// A register's content on ST, 32 bits: a CR field is its 4 bits, zero-extended.
std::optional<expr> reg_value(const PathState &st, uint64_t r)
{
	if (r < 32)
		return st.r(unsigned(r));
	if (r == 65)
		return st.m[LR];
	if (r == 66)
		return st.m[CTR];
	// Z3 wants operands of equal width, so the 4 bits get 28 zeros above them to make 32 like the
	// other registers.
	if (r >= 68 && r < 76)
		return z3::zext(st.m[CR0 + unsigned(r - 68)], 28);
	return std::nullopt;
}

// The frame's word at ADDR, on every input.
DwValue frame_word(const DwEnv &env, const expr &addr)
{
	const Contract &k = env.k;
	// The difference from the entry's r1 is a number only when the address is that r1 plus a
	// constant. One that still depends on an input is refused, as is any address when the routine
	// has no frame.
	expr rel = (addr - k.init.r(1)).simplify();
	if (!k.frame || !rel.is_numeral())
		return {std::nullopt,
			"memory at " + addr.simplify().to_string() + ", not a place in the routine's frame"};
	// The frame lies below the entry's r1, and its word 0 at the lowest address. With a frame of
	// 32 bytes, the entry's r1 - 8 gives 0xfffffff8, read as -8, so off is 24 and the word is
	// number 6; r1 + 4 gives 36, which is past the frame. Without the cast to int32_t the -8 would
	// be a large positive number.
	int64_t off = int64_t(int32_t(uint32_t(rel.get_numeral_uint64()))) + k.frame;
	if (off < 0 || off + 4 > int64_t(k.frame) || off % 4)
		return {std::nullopt,
			"memory at the entry's r1 " + std::to_string(off - int64_t(k.frame)) +
				", not a word of the routine's frame"};
	const expr &w = env.st.frame[size_t(off / 4)];
	// An r1 equal to the entry's means that the frame is not made yet or is already released.
	expr sp = (env.st.r(1) - k.init.r(1)).simplify();
	bool unmade = sp.is_numeral() && sp.get_numeral_uint64() == 0;
	// z3::eq compares the expressions' structure and asks no solver: a word that is still its
	// initial expression counts as not written.
	return {w, "", unmade || z3::eq(w, k.init.frame[size_t(off / 4)])};
}

// The value is kept whole, 32 bits wide; dw_location_value cuts the low bytes out of it.
struct Piece {
	expr v;
	uint64_t bytes;
};

// Runs E; the result is a value (STACK_VALUE or a register's content),
// or an address on the stack's top that RUN leaves for its caller.
struct Evaluation {
	const DwEnv &env;
	// Every entry is 32 bits wide and the top is at the back. A register location is held in reg
	// instead, since its content is the value and not an address.
	std::vector<expr> stack;
	std::optional<expr> reg; // a register location's content
	bool value = false; // DW_OP_stack_value ended it
	// Both are only ever set, never cleared, so one such read anywhere in the expression marks the
	// whole result.
	bool absent = false, memory = false;
	std::vector<Piece> pieces;
	std::string why;

	// Keeps the low 32 bits, so -8 becomes 0xfffffff8 and adding it wraps around to a subtraction.
	expr num(int64_t n) { return env.k.c.bv_val(uint64_t(n) & 0xffffffffu, 32); }
	// Returns false so that a caller can record the reason and fail in one statement.
	bool refuse(const std::string &w)
	{
		why = w;
		return false;
	}
	bool pop(expr &out, const DwOp &op)
	{
		if (stack.empty())
			return refuse(op_name(op.atom) + " on an empty stack");
		out = stack.back();
		stack.pop_back();
		return true;
	}
	bool binary(const DwOp &op)
	{
		// The top is the right operand: with 7 pushed and then 3, DW_OP_minus gives 4. The zeros
		// are there because a z3 expression has no default constructor.
		expr b = num(0), a = num(0);
		if (!pop(b, op) || !pop(a, op))
			return false;
		switch (op.atom) {
		case DW_OP_plus: stack.push_back(a + b); break;
		case DW_OP_minus: stack.push_back(a - b); break;
		case DW_OP_mul: stack.push_back(a * b); break;
		case DW_OP_and: stack.push_back(a & b); break;
		case DW_OP_or: stack.push_back(a | b); break;
		case DW_OP_xor: stack.push_back(a ^ b); break;
		// Z3 defines shifts by 32 or more: shl and lshr give 0, ashr copies of the sign bit.
		case DW_OP_shl: stack.push_back(z3::shl(a, b)); break;
		case DW_OP_shr: stack.push_back(z3::lshr(a, b)); break;
		case DW_OP_shra: stack.push_back(z3::ashr(a, b)); break;
		default: return refuse(op_name(op.atom));
		}
		return true;
	}
	// The location so far as a value: its register, its value, or the
	// frame's word at its address.
	bool settle(std::optional<expr> &out, const DwOp *at)
	{
		// The order matters: a register's content and a DW_OP_stack_value are values already, and
		// only what is left is an address to read through. Whichever is taken is cleared, so that
		// the next piece starts from nothing.
		if (reg) {
			out = *reg;
			reg.reset();
			return true;
		}
		expr top = num(0);
		if (stack.empty())
			return refuse(
				at ? op_name(at->atom) + " with no location before it" : "an empty location");
		top = stack.back();
		if (value) {
			out = top;
			value = false;
			stack.clear();
			return true;
		}
		// Set before the read, so that a refused address is also reported as memory.
		memory = true;
		DwValue w = frame_word(env, top);
		if (!w.v)
			return refuse(w.why);
		absent |= w.absent;
		out = w.v;
		stack.clear();
		return true;
	}
	bool run(const DwExpr &e)
	{
		for (const DwOp &op : e) {
			// A register location must stand alone or end in a piece, so DW_OP_reg3 followed by
			// DW_OP_stack_value is refused.
			if (reg && op.atom != DW_OP_piece)
				return refuse("a register location followed by " + op_name(op.atom));
			uint8_t a = op.atom;
			if (a >= DW_OP_lit0 && a <= DW_OP_lit31) {
				stack.push_back(num(a - DW_OP_lit0));
				continue;
			}
			if ((a >= DW_OP_reg0 && a <= DW_OP_reg31) || a == DW_OP_regx) {
				uint64_t r = a == DW_OP_regx ? op.number : uint64_t(a - DW_OP_reg0);
				reg = reg_value(env.st, r);
				if (!reg)
					return refuse(op_name(a) + " of " + dw_register_name(unsigned(r)));
				continue;
			}
			if ((a >= DW_OP_breg0 && a <= DW_OP_breg31) || a == DW_OP_bregx) {
				uint64_t r = a == DW_OP_bregx ? op.number : uint64_t(a - DW_OP_breg0);
				// The offset is signed. DW_OP_bregx has the register as its first operand and the
				// offset as its second, while DW_OP_bregN has the offset alone.
				int64_t off = int64_t(a == DW_OP_bregx ? op.number2 : op.number);
				std::optional<expr> v = reg_value(env.st, r);
				// An address is formed from r0-r31 only; LR, CTR and the CR fields have contents
				// but are refused as a base.
				if (!v || r >= 32)
					return refuse(op_name(a) + " of " + dw_register_name(unsigned(r)));
				stack.push_back(*v + num(off));
				continue;
			}
			switch (a) {
			case DW_OP_const1u:
			case DW_OP_const2u:
			case DW_OP_const4u:
			case DW_OP_const8u:
			case DW_OP_constu:
			case DW_OP_const1s:
			case DW_OP_const2s:
			case DW_OP_const4s:
			case DW_OP_const8s:
			case DW_OP_consts: stack.push_back(num(int64_t(op.number))); break;
			case DW_OP_plus_uconst: {
				expr x = num(0);
				if (!pop(x, op))
					return false;
				stack.push_back(x + num(int64_t(op.number)));
				break;
			}
			case DW_OP_plus:
			case DW_OP_minus:
			case DW_OP_mul:
			case DW_OP_and:
			case DW_OP_or:
			case DW_OP_xor:
			case DW_OP_shl:
			case DW_OP_shr:
			case DW_OP_shra:
				if (!binary(op))
					return false;
				break;
			case DW_OP_neg:
			case DW_OP_not: {
				expr x = num(0);
				if (!pop(x, op))
					return false;
				stack.push_back(a == DW_OP_neg ? -x : ~x);
				break;
			}
			case DW_OP_dup:
			case DW_OP_over: {
				size_t need = a == DW_OP_dup ? 1 : 2;
				if (stack.size() < need)
					return refuse(op_name(a) + " on a stack too short");
				// DW_OP_dup copies the top, 1 from the end, and DW_OP_over the entry below it, 2
				// from the end.
				stack.push_back(stack[stack.size() - need]);
				break;
			}
			case DW_OP_drop: {
				expr x = num(0);
				if (!pop(x, op))
					return false;
				break;
			}
			case DW_OP_swap:
				if (stack.size() < 2)
					return refuse(op_name(a) + " on a stack too short");
				std::swap(stack[stack.size() - 1], stack[stack.size() - 2]);
				break;
			case DW_OP_deref: {
				expr x = num(0);
				if (!pop(x, op))
					return false;
				memory = true;
				DwValue w = frame_word(env, x);
				if (!w.v)
					return refuse(w.why);
				absent |= w.absent;
				stack.push_back(*w.v);
				break;
			}
			case DW_OP_nop: break;
			case DW_OP_stack_value:
				if (stack.empty())
					return refuse("DW_OP_stack_value on an empty stack");
				// Only marks the top as the value itself, so that settle returns it without
				// reading the frame.
				value = true;
				break;
			case DW_OP_call_frame_cfa: {
				std::string w;
				// The function is empty when an entry value is evaluated, so a CFA is refused
				// there and not taken from the current instruction.
				std::optional<expr> c = env.cfa ? env.cfa(w) : std::nullopt;
				if (!c)
					return refuse("DW_OP_call_frame_cfa where " +
						(w.empty() ? "there is no CFA" : w));
				stack.push_back(*c);
				break;
			}
			case DW_OP_fbreg: {
				if (!env.frame_base)
					return refuse("DW_OP_fbreg in a subprogram with no frame base");
				// The frame base is run without a frame base of its own, so a DW_OP_fbreg inside
				// it is refused instead of recursing without end.
				DwEnv inner{env.k, env.st, env.cfa, nullptr};
				Evaluation fb{inner, {}, {}, false, false, false, {}, ""};
				if (!fb.run(*env.frame_base))
					return refuse("the frame base: " + fb.why);
				// A register location gives its content as the base.
				expr base = num(0);
				if (fb.reg)
					base = *fb.reg;
				else if (!fb.stack.empty() && fb.pieces.empty())
					base = fb.stack.back();
				else
					return refuse("a frame base that is no address");
				stack.push_back(base + num(int64_t(op.number)));
				break;
			}
			case DW_OP_entry_value:
			case DW_OP_GNU_entry_value: {
				// The same operations are read over the state at entry, so an entry value of
				// DW_OP_reg3 is the r3 the routine was called with, whatever r3 holds now.
				DwEnv at_entry{env.k, env.k.init, nullptr, env.frame_base};
				DwValue v = dw_location_value(op.sub, at_entry);
				if (!v.v)
					return refuse(op_name(a) + ": " + v.why);
				stack.push_back(*v.v);
				break;
			}
			// Closes one location and leaves nothing behind for the next. A piece with no location
			// before it, DWARF's way of saying that those bytes are not available, is refused.
			case DW_OP_piece: {
				std::optional<expr> v;
				if (!settle(v, &op))
					return false;
				pieces.push_back({*v, op.number});
				break;
			}
			default: return refuse(op_name(a));
			}
			// Simplifying the new top at each step keeps the expression from growing with the
			// number of operations.
			if (!stack.empty())
				stack.back() = stack.back().simplify();
		}
		return true;
	}
};

} // namespace

DwValue dw_location_value(const DwExpr &e, const DwEnv &env)
{
	Evaluation r{env, {}, {}, false, false, false, {}, ""};
	if (!r.run(e))
		return {std::nullopt, r.why, false, r.memory};
	std::optional<expr> v;
	// Without pieces the whole expression is one location, and settle's refusal for an empty one
	// applies.
	if (r.pieces.empty()) {
		if (!r.settle(v, nullptr))
			return {std::nullopt, r.why, false, r.memory};
		return {v, "", r.absent, r.memory};
	}
	if (r.reg || !r.stack.empty())
		return {std::nullopt, "a location after its last DW_OP_piece"};
	// Pieces are in memory order: on a big-endian target the first holds
	// the value's high bytes.  Each is the low bytes of what it names.
	uint64_t total = 0;
	std::optional<expr> out;
	for (const Piece &p : r.pieces) {
		// The size is tested before the cut: 0 would make the upper bit wrap, and more than 4
		// would reach past bit 31.
		if (p.bytes == 0 || p.bytes > 4 || total + p.bytes > 4)
			return {std::nullopt, "pieces that do not make up 4 bytes"};
		expr part = p.v.extract(unsigned(8 * p.bytes - 1), 0);
		// The first argument of concat is the high part: two pieces of 2 bytes holding 0x1234 and
		// 0x5678 make 0x12345678.
		out = out ? z3::concat(*out, part) : part;
		total += p.bytes;
	}
	if (total != 4)
		return {std::nullopt, "pieces that do not make up 4 bytes"};
	return {out->simplify(), "", r.absent, r.memory};
}

// Unlike dw_location_value, this leaves an address as it is: DW_OP_breg1 32 gives r1 + 32 here and
// the frame's word at that address there. A register location or pieces are therefore refused.
DwValue dw_expression_value(const DwExpr &e, const DwEnv &env)
{
	Evaluation r{env, {}, {}, false, false, false, {}, ""};
	if (!r.run(e))
		return {std::nullopt, r.why, false, r.memory};
	if (r.reg || !r.pieces.empty() || r.stack.empty())
		return {std::nullopt, "a location where an expression's value was wanted"};
	return {r.stack.back(), "", r.absent, r.memory};
}
