/* SPDX-License-Identifier: MIT */
// Numbers in hexadecimal, lower case, as every tool here writes and reads
// them: one formatter and one parser.  Plain C++, no z3 and no stdio, so
// that the target's instruction runner, which formats two lines an
// instruction under qemu, takes them too.
#ifndef PPC_HEX_H
#define PPC_HEX_H

#include <cstdint>
#include <string>

// X in WIDTH digits, or in as many as it needs when WIDTH is 0, after OUT.
inline void append_hex(std::string &out, uint64_t x, unsigned width = 0)
{
	static const char digit[] = "0123456789abcdef";
	unsigned n = 1;
	while (n < 16 && x >> 4 * n)
		n++;
	for (unsigned i = n; i < width; i++)
		out += '0';
	while (n--)
		out += digit[x >> 4 * n & 15];
}

// "1f", or "0000001f" with WIDTH 8.
inline std::string hex_digits(uint64_t x, unsigned width = 0)
{
	std::string s;
	append_hex(s, x, width);
	return s;
}

// "0x1f": an address or an offset in a message.
inline std::string hex(uint64_t x) { return "0x" + hex_digits(x); }

// A word of the runner's line: exactly eight digits.
inline std::string hex8(uint32_t x) { return hex_digits(x, 8); }

// The value of the digit C, of either case; -1 for any other character.
inline int hex_digit(char c)
{
	return c >= '0' && c <= '9'    ? c - '0'
		: c >= 'a' && c <= 'f' ? c - 'a' + 10
		: c >= 'A' && c <= 'F' ? c - 'A' + 10
				       : -1;
}

// A word of the runner's line: exactly eight digits of either case, no
// "0x" and nothing else.  False, and X unchanged, for anything else.
inline bool parse_hex8(const std::string &s, uint32_t &x)
{
	if (s.size() != 8)
		return false;
	uint32_t v = 0;
	for (char c : s) {
		int d = hex_digit(c);
		if (d < 0)
			return false;
		v = v << 4 | unsigned(d);
	}
	x = v;
	return true;
}

#endif
