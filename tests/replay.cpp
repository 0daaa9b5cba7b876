/* SPDX-License-Identifier: MIT */
// replay: one call of pelkns_strnlen on the bytes of a counterexample, laid
// out so that only those bytes are readable, on the target.  The prover
// finds a string the machine code gets wrong; this shows the library it
// was linked with doing so for real.
//
//   replay PAGE_OFFSET MAXLEN HEXBYTES
//   replay PAGE_OFFSET MAXLEN @FILE       (the hex read from FILE)
//
// PAGE_OFFSET (hex, below 0x1000) is where s lies within its 4 KiB page;
// MAXLEN is decimal, up to 4294967295; HEXBYTES are s[0], s[1], ... as hex
// digit pairs, and must be exactly the bytes the routine may read: up to
// and including the first zero byte when it lies before MAXLEN, otherwise
// MAXLEN bytes.  The pages holding them are mapped, read-only, the rest of
// them filled with 0x55, with unmapped pages on both sides, so that a read
// of any other byte, before s, past the terminator or at the bound, faults
// unless it stays within those pages.  Prints one line:
//
//   returned N, as it should               exit 0
//   returned N, want M                     exit 1
//   faulted reading 0xADDR (s + D)         exit 1 (a write would fault too)
//
// and exits 2, with a message, on bad arguments.  A command line holds
// about 128 KiB of hex; longer strings come from @FILE.

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <pelk.h>

namespace {

constexpr size_t kPage = 4096;

sigjmp_buf fault_return;
void *volatile fault_addr;

void on_fault(int, siginfo_t *si, void *)
{
	fault_addr = si->si_addr;
	siglongjmp(fault_return, 1);
}

[[noreturn]] void cannot(const char *what)
{
	std::fprintf(stderr, "replay: cannot %s: %s\n", what, std::strerror(errno));
	std::exit(2);
}

[[noreturn]] void usage(const std::string &why)
{
	std::fprintf(stderr, "replay: %s\nusage: replay PAGE_OFFSET MAXLEN HEXBYTES|@FILE\n", why.c_str());
	std::exit(2);
}

size_t parse_offset(const std::string &a)
{
	std::string digits = a.compare(0, 2, "0x") == 0 ? a.substr(2) : a;
	if (digits.empty() || digits.size() > 3 ||
		digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
		usage("PAGE_OFFSET is hex below 0x1000, not '" + a + "'");
	return std::strtoul(digits.c_str(), nullptr, 16);
}

size_t parse_maxlen(const std::string &a)
{
	if (a.empty() || a.size() > 10 || a.find_first_not_of("0123456789") != std::string::npos ||
		std::strtoull(a.c_str(), nullptr, 10) > UINT32_MAX)
		usage("MAXLEN is decimal, 0 to 4294967295, not '" + a + "'");
	return std::strtoull(a.c_str(), nullptr, 10);
}

int nibble(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

std::vector<unsigned char> parse_bytes(std::string hex)
{
	if (!hex.empty() && hex[0] == '@') {
		std::ifstream in(hex.substr(1));
		std::stringstream all;
		all << in.rdbuf();
		if (!in)
			usage("cannot read " + hex.substr(1));
		hex = all.str();
		while (!hex.empty() && std::isspace(static_cast<unsigned char>(hex.back())))
			hex.pop_back();
	}
	if (hex.size() % 2 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
		usage("HEXBYTES are pairs of hex digits");
	std::vector<unsigned char> b(hex.size() / 2);
	for (size_t i = 0; i < b.size(); i++)
		b[i] = static_cast<unsigned char>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
	return b;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 4)
		usage("three arguments");
	size_t offset = parse_offset(argv[1]);
	size_t maxlen = parse_maxlen(argv[2]);
	std::vector<unsigned char> b = parse_bytes(argv[3]);
	size_t n = b.size();
	if (sysconf(_SC_PAGESIZE) != static_cast<long>(kPage)) {
		std::fprintf(stderr, "replay: the pages here are not 4 KiB\n");
		return 2;
	}

	// What the contract makes the answer, and how many bytes it lets the
	// routine read; the counterexample must give exactly those.
	size_t want = 0;
	while (want < n && want < maxlen && b[want] != 0)
		want++;
	size_t may_read = want < maxlen ? want + 1 : maxlen;
	if (want == n && want < maxlen)
		usage("the bytes end before a zero byte and before MAXLEN");
	if (n != may_read)
		usage(std::to_string(n) + " bytes given; the routine may read exactly " +
			std::to_string(may_read));

	size_t pages = n ? (offset + n - 1) / kPage + 1 : 0;
	size_t span = (pages + 2) * kPage;
	void *m = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	if (m == MAP_FAILED)
		cannot("map the pages");
	char *first = static_cast<char *>(m) + kPage;
	char *s = first + offset;
	if (pages) {
		if (mprotect(first, pages * kPage, PROT_READ | PROT_WRITE) != 0)
			cannot("protect the pages");
		std::memset(first, 0x55, pages * kPage);
		std::memcpy(s, b.data(), n);
		if (mprotect(first, pages * kPage, PROT_READ) != 0)
			cannot("protect the pages");
	}

	struct sigaction sa = {};
	sa.sa_sigaction = on_fault;
	sa.sa_flags = SA_SIGINFO;
	sigemptyset(&sa.sa_mask);
	sigaction(SIGSEGV, &sa, nullptr);
	sigaction(SIGBUS, &sa, nullptr);

	if (sigsetjmp(fault_return, 1) != 0) {
		uintptr_t at = reinterpret_cast<uintptr_t>(fault_addr);
		uintptr_t base = reinterpret_cast<uintptr_t>(s);
		std::printf("faulted reading 0x%08lx (s %c %lu)\n", static_cast<unsigned long>(at),
			at < base ? '-' : '+', static_cast<unsigned long>(at < base ? base - at : at - base));
		return 1;
	}
	size_t got = pelkns_strnlen(s, maxlen);
	if (got != want) {
		std::printf("returned %zu, want %zu\n", got, want);
		return 1;
	}
	std::printf("returned %zu, as it should\n", got);
	return 0;
}
