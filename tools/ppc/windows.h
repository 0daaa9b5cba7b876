/* SPDX-License-Identifier: MIT */
// The memory the target's instruction runner maps for the comparison of
// the semantics with the CPU: the one word under test at SAMPLE_PC, in a
// code window of traps, read-only data windows of known bytes, and store
// windows of other known bytes, which the runner reads back.  The
// runner, its check and the sampler all read it from here, so that they
// cannot drift apart.  Plain C++, no z3: the target's programs include it.
#ifndef PPC_WINDOWS_H
#define PPC_WINDOWS_H

#include <cstdint>

constexpr uint32_t SAMPLE_PC = 0x20008000;
constexpr uint32_t CODE_WINDOW = 0x20000000, CODE_WINDOW_END = 0x20010000;
constexpr uint32_t DATA_WINDOW = 0x30000000, DATA_WINDOW_END = 0x30010000;
// What a D-form load or store with rA = 0 reaches, its displacement alone,
// either side of address 0: the first page and the last one cannot be
// mapped.  The page nearest 0 on either side takes the stores.
constexpr uint32_t LOW_WINDOW = 0x00001000, LOW_WINDOW_END = 0x00007000;
constexpr uint32_t HIGH_WINDOW = 0xffff8000, HIGH_WINDOW_END = 0xffffe000;
constexpr uint32_t STORE_WINDOW = 0x31000000, STORE_WINDOW_END = 0x31001000;
constexpr uint32_t LOW_STORE_WINDOW = 0x00007000, LOW_STORE_WINDOW_END = 0x00008000;
constexpr uint32_t HIGH_STORE_WINDOW = 0xffffe000, HIGH_STORE_WINDOW_END = 0xfffff000;
struct Window {
	uint32_t start, end;
};
constexpr Window DATA_WINDOWS[] = {
	{DATA_WINDOW, DATA_WINDOW_END}, {LOW_WINDOW, LOW_WINDOW_END}, {HIGH_WINDOW, HIGH_WINDOW_END}};
// Small, since the runner compares them whole after every instruction.
constexpr Window STORE_WINDOWS[] = {{STORE_WINDOW, STORE_WINDOW_END},
	{LOW_STORE_WINDOW, LOW_STORE_WINDOW_END}, {HIGH_STORE_WINDOW, HIGH_STORE_WINDOW_END}};
template <unsigned N> inline bool in_windows(const Window (&ws)[N], uint32_t a)
{
	for (const Window &w : ws)
		if (a >= w.start && a < w.end)
			return true;
	return false;
}
inline bool in_data_windows(uint32_t a) { return in_windows(DATA_WINDOWS, a); }
inline bool in_store_windows(uint32_t a) { return in_windows(STORE_WINDOWS, a); }
inline uint8_t sample_byte(uint32_t a) { return ((a - DATA_WINDOW) * 131 + 17) & 0xff; }
// What a store window holds before each instruction.
inline uint8_t store_byte(uint32_t a) { return ((a - STORE_WINDOW) * 29 + 101) & 0xff; }

#endif
