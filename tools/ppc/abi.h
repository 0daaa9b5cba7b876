/* SPDX-License-Identifier: MIT */
// What the calling convention (the SysV PowerPC ABI) asks of a routine,
// apart from what any instruction does.  Plain C++, no z3: load-trace reads
// it on logged numbers, the prover on terms.
#ifndef PPC_ABI_H
#define PPC_ABI_H

#include <cstdint>

// What the ABI has a callee give back as it found it: r1, r2, r13-r31, and
// CR fields CR_KEPT_FIRST to CR_KEPT_LAST, bits CR_KEPT of the 32-bit CR.
inline bool callee_saved(unsigned gpr) { return gpr == 1 || gpr == 2 || gpr >= 13; }
constexpr unsigned CR_KEPT_FIRST = 2, CR_KEPT_LAST = 4;
constexpr uint32_t CR_KEPT = 0x00fff000;

#endif
