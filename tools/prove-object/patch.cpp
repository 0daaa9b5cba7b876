/* SPDX-License-Identifier: MIT */
// The instruction to change is found by the same decoder and loop finder
// the proof uses, in the first loop, in address order.
#include "patch.h"

#include "cfg.h"
#include "decode.h"
#include "elf.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {

// F's word with the operands of W, a word of FROM, which has the same.
uint32_t reencode(
	const Form &to, const Form &from, uint32_t w, Field changed = Field::CTR, uint32_t value = 0)
{
	uint32_t out = to.match;
	for (Field f : from.operands)
		if (f != Field::CTR)
			out = out | to.encode({{f, f == changed ? value : from.field(f, w)}});
	return out;
}

// The new word, or 0 when IN is not the instruction KIND changes.
uint32_t changed(const std::string &kind, const Insn &in)
{
	if (!in.form)
		return 0;
	const Form &f = *in.form;
	uint32_t w = in.word;
	// The immediate a compare or an add takes.
	Field imm = f.has(Field::SI) ? Field::SI : f.has(Field::UI) ? Field::UI : Field::D;
	if (kind == "compare-1" && f.op == Op::CompareImmediate && f.field(imm, w) == 0)
		return reencode(f, f, w, imm, 1);
	// A byte load becomes the halfword load of the same shape.
	if (kind == "halfword-load" && f.kind == Kind::Load && f.width == 1)
		for (const Form &h : forms())
			if (h.kind == Kind::Load && h.width == 2 && h.indexed == f.indexed &&
				h.update == f.update)
				return reencode(h, f, w);
	bool steps = f.op == Op::AddImmediate || (f.kind == Kind::Load && f.update && !f.indexed);
	if (kind == "step-2" && steps && f.field(imm, w) == 1)
		return reencode(f, f, w, imm, 2);
	return 0;
}

} // namespace

std::string patch_object(const std::string &kind, const std::string &in, const std::string &out)
{
	Loaded loaded = load_routine(in);
	const Routine &r = loaded.r;
	const Cfg &g = loaded.g;
	if (g.loops.empty())
		return in + ": no loop";
	const Loop &l = g.loops.back(); // the outermost
	for (uint32_t a : l.body) {
		const Insn &insn = *g.insn.at(a);
		uint32_t w = changed(kind, insn);
		if (!w)
			continue;
		std::ifstream f(in, std::ios::binary);
		std::vector<char> bytes(
			(std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
		uint64_t at = r.file_offset + (a - r.addr);
		for (unsigned j = 0; j < 4; j++)
			bytes[at + j] = char(w >> (24 - 8 * j));
		std::ofstream o(out, std::ios::binary);
		o.write(bytes.data(), std::streamsize(bytes.size()));
		return o ? "" : out + ": cannot write";
	}
	return in + ": no instruction for " + kind + " in the loop";
}
