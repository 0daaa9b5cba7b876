/* SPDX-License-Identifier: MIT */
// The control-flow graph of the routine and the loops in it.
#ifndef PROVE_OBJECT_CFG_H
#define PROVE_OBJECT_CFG_H

#include "decode.h"
#include "elf.h"

#include <map>
#include <set>
#include <string>
#include <vector>

struct Loop {
	uint32_t head;
	std::set<uint32_t> body; // the head included
};

struct Cfg {
	uint32_t entry, end; // the routine is [entry, end)
	std::map<uint32_t, const Insn *> insn;
	std::map<uint32_t, std::vector<uint32_t>> succ; // known targets, inside or outside
	std::vector<Loop> loops; // innermost first
	std::vector<std::string> irreducible; // edges into a cycle that bypass its head
	bool inside(uint32_t a) const { return a >= entry && a < end && !(a & 3); }
	const Loop *loop_at(uint32_t head) const;
};

Cfg build_cfg(const std::vector<Insn> &code, uint32_t entry, uint32_t end);

// Its loops and irreducible cycles as records (docs/records.md): "loop"
// with its head, size and byte loads, and "irreducible".
std::string describe_loops(const Cfg &);

// The most instructions a routine may have, refused before anything is
// made of them: what the proof does with a routine grows faster than its
// size (its loops' bodies, the paths through them), and this library's
// routines are tens of instructions, a few hundred unoptimized.
constexpr size_t MAX_INSTRUCTIONS = 2048;

// The routine of the relocatable object at PATH: its bytes, decoded, and
// their control-flow graph, whose instructions point into CODE.
struct Loaded {
	Routine r;
	std::vector<Insn> code;
	Cfg g;
};
Loaded load_routine(const std::string &path);

#endif
