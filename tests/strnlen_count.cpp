/* SPDX-License-Identifier: MIT */
// One call of a strnlen, for make bench: qemu traces the program, and the
// instructions between the routine's entry and the return into measure()
// are what that call cost, including anything the routine itself calls.
//
//   strnlen_count ours|libc LENGTH BOUND
//
// The string is LENGTH non-zero bytes and a terminator, at the start of a
// 16-byte aligned buffer; BOUND "max" is the largest size_t.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <pelk.h>

using Strnlen = size_t (*)(const char *, size_t);

volatile size_t sink;
alignas(16) char buf[1 << 16];

// C linkage, so that the bench finds it under its plain name.
extern "C" __attribute__((noinline)) size_t measure(Strnlen f, const char *s, size_t maxlen)
{
	size_t n = f(s, maxlen);
	sink = n; // keeps the call a call, not a jump out of measure()
	return n;
}

int main(int argc, char **argv)
{
	if (argc != 4) {
		std::fprintf(stderr, "usage: strnlen_count ours|libc LENGTH BOUND\n");
		return 2;
	}
	Strnlen f = std::strcmp(argv[1], "ours") == 0 ? pelkns_strnlen : strnlen;
	size_t len = std::strtoul(argv[2], nullptr, 10);
	size_t bound = std::strcmp(argv[3], "max") == 0 ? SIZE_MAX : std::strtoul(argv[3], nullptr, 10);
	if (len >= sizeof buf)
		return 2;
	std::memset(buf, 'a', len);
	buf[len] = '\0';
	std::printf("%zu\n", measure(f, buf, bound));
	return 0;
}
