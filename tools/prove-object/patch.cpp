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

std::string name(const Insn &in) { return in.form ? in.form->name : ""; }

// The new word, or 0 when IN is not the instruction KIND changes.
uint32_t
changed(const std::string &kind, const Insn &in)
{
	uint32_t w = in.word;
	std::string n = name(in);
	if (kind == "compare-1" && (n == "cmpi" || n == "cmpli") && (w & 0xffff) == 0)
		return w | 1;
	if (kind == "halfword-load") {
		// lbz 34 -> lhz 40, lbzu 35 -> lhzu 41; lbzx 87 -> lhzx 279, lbzux 119 -> lhzux 311.
		if (n == "lbz" || n == "lbzu")
			return (w & 0x03ffffff) | (w >> 26 == 34 ? 40u : 41u) << 26;
		if (n == "lbzx" || n == "lbzux")
			return (w & ~0x7feu) | (n == "lbzx" ? 279u : 311u) << 1;
	}
	if (kind == "step-2" && (n == "addi" || n == "lbzu") && (w & 0xffff) == 1)
		return (w & ~0xffffu) | 2;
	return 0;
}

} // namespace

std::string
patch_object(const std::string &kind, const std::string &in, const std::string &out)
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
		std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
		uint64_t at = r.file_offset + (a - r.addr);
		for (unsigned j = 0; j < 4; j++)
			bytes[at + j] = char(w >> (24 - 8 * j));
		std::ofstream o(out, std::ios::binary);
		o.write(bytes.data(), std::streamsize(bytes.size()));
		return o ? "" : out + ": cannot write";
	}
	return in + ": no instruction for " + kind + " in the loop";
}
