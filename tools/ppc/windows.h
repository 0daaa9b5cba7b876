/* SPDX-License-Identifier: MIT */
// The memory the target's instruction runner maps for the comparison of
// the semantics with the CPU: the one word under test at SAMPLE_PC, in a
// code window of traps, and a read-only data window of known bytes.  The
// runner, its check and the sampler all read it from here, so that they
// cannot drift apart.  Plain C++, no z3: the target's programs include it.
#ifndef PPC_WINDOWS_H
#define PPC_WINDOWS_H

#include <cstdint>

constexpr uint32_t SAMPLE_PC = 0x20008000;
constexpr uint32_t CODE_WINDOW = 0x20000000, CODE_WINDOW_END = 0x20010000;
constexpr uint32_t DATA_WINDOW = 0x30000000, DATA_WINDOW_END = 0x30010000;
inline uint8_t sample_byte(uint32_t a) { return ((a - DATA_WINDOW) * 131 + 17) & 0xff; }

#endif
