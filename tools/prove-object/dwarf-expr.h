/* SPDX-License-Identifier: MIT */
// DWARF expressions and location descriptions evaluated over a path's
// state: the registers are the state's, memory is the routine's frame
// (PathState::frame) and nothing else, DW_OP_call_frame_cfa is what the
// unwinding table gives at the instruction, DW_OP_entry_value is read on
// the state at entry.  An operation this does not know, or memory outside
// the frame, is a refusal that names it, never a value.
#ifndef PROVE_OBJECT_DWARF_EXPR_H
#define PROVE_OBJECT_DWARF_EXPR_H

#include "contract.h"
#include "debuginfo.h"

#include <functional>
#include <optional>
#include <string>

struct DwEnv {
	const Contract &k;
	const PathState &st;
	// The CFA at the instruction, or why there is none.
	std::function<std::optional<z3::expr>(std::string &why)> cfa;
	const DwExpr *frame_base; // null when the subprogram has none
};

// What a location or expression evaluates to: a 32-bit value, or why it
// cannot be evaluated.  ABSENT is set for a value read from a word of the
// frame that no store of the path has written yet, or while the frame is
// not made (before its stwu, once released), when the word lies below r1
// and is no one's: a variable is not there then.
struct DwValue {
	std::optional<z3::expr> v;
	std::string why;
	bool absent = false;
	bool memory = false; // read from memory
};

// The value a location description E describes (a register's content, the
// frame's word at an address, DW_OP_stack_value's value, or pieces of
// those).
DwValue dw_location_value(const DwExpr &e, const DwEnv &env);
// The value of a DWARF expression E, the top of its stack (a CFA rule).
DwValue dw_expression_value(const DwExpr &e, const DwEnv &env);

// The DWARF name of a register number, as the refusals name it.
std::string dw_register_name(unsigned r);

#endif
