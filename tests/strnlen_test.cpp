/* SPDX-License-Identifier: MIT */
// pelkns_strnlen: what it returns, and proof that it reads no byte outside
// those it may read.  Each case is laid out so that exactly the bytes the
// routine may read are readable: against an unmapped guard page after them,
// against one before them, and, under AddressSanitizer, in a heap block of
// exactly that length.  A stray read is reported as a failure of the case
// that made it; the run goes on.
//
// The same source runs on the PowerPC target, linked against the shipped
// libpelk.a, and natively under the sanitizers against the same routine
// source.  The target's char is unsigned, the host's signed.
//
// A guard page sees only a read that crosses it.  The Traced tests lay a
// chosen set of cases at every offset of a 16-byte block, near either
// guard, and when PELK_CALL_LOG names a file they write there one line per
// call, "S MAXLEN WANT WHAT"; run under qemu's execution log, load-trace
// then checks each load of each call against it.

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// GCC and clang say in different ways that AddressSanitizer is on.
#if defined(__SANITIZE_ADDRESS__)
#define PELK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELK_ASAN 1
#endif
#endif

#ifdef PELK_ASAN
#include <sanitizer/asan_interface.h>
#endif

#include <pelk.h>

namespace {

constexpr size_t kLargest = SIZE_MAX;
constexpr size_t kTopBit = SIZE_MAX / 2 + 1;

using Bytes = std::vector<unsigned char>;

struct Case {
	std::string name;
	Bytes bytes; // the string, with whatever follows its terminator
	size_t maxlen;
	size_t want;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// The routine may read the bytes up to the terminator, or up to the bound.
size_t readable(const Case &c) { return std::min(c.want + 1, c.maxlen); }

enum class Place { GuardAfter, GuardBefore, HeapExact };

// Where a case lies: against its guard (kFlush), or as near it as puts s at
// that offset of a 16-byte block.
constexpr int kFlush = -1;
struct Spot {
	Place place;
	int offset = kFlush;
};

const char *place_name(Place p)
{
	switch (p) {
	case Place::GuardAfter: return "GuardAfter";
	case Place::GuardBefore: return "GuardBefore";
	case Place::HeapExact: return "HeapExact";
	}
	return "?";
}

std::vector<Place> places()
{
#ifdef PELK_ASAN
	return {Place::GuardAfter, Place::GuardBefore, Place::HeapExact};
#else
	return {Place::GuardAfter, Place::GuardBefore};
#endif
}

std::string describe(const Case &c, Spot spot)
{
	std::string d = c.name + " {";
	char hex[8];
	for (size_t i = 0; i < c.bytes.size() && i < 24; i++) {
		std::snprintf(hex, sizeof hex, "%s%02x", i ? " " : "", c.bytes[i]);
		d += hex;
	}
	if (c.bytes.size() > 24)
		d += " ... (" + std::to_string(c.bytes.size()) + " bytes)";
	d += "} maxlen " + std::to_string(c.maxlen) + ", " + place_name(spot.place);
	if (spot.offset != kFlush)
		d += ", s at " + std::to_string(spot.offset) + " mod 16";
	return d;
}

// A stray read lands here: a fault on a guard page jumps back to the probe,
// a sanitizer report is counted and the routine is let run on.
sigjmp_buf fault_return;
volatile sig_atomic_t armed;
volatile sig_atomic_t reports;

void on_fault(int sig)
{
	if (armed) {
		armed = 0;
		siglongjmp(fault_return, 1);
	}
	signal(sig, SIG_DFL); // not ours: fault again, for real
}

#ifdef PELK_ASAN
void on_report(const char *) { reports = reports + 1; }
#endif

// Guard, data pages, guard: the data pages hold a case's readable bytes
// near one guard or the other, and are otherwise filled with a non-zero
// byte, so that a stray read does not stop.
constexpr size_t kArenaBytes = 80 * 1024;
constexpr unsigned char kFill = 0x55;

class Arena {
public:
	static Arena &get()
	{
		static Arena arena;
		return arena;
	}
	size_t capacity() const { return pages_ * page_; }

	// Where the first n bytes of b now lie, with nothing readable beyond
	// them on the guarded side but up to 15 bytes, as the offset asks.
	const char *lay(Spot spot, const Bytes &b, size_t n)
	{
		if (spot.place == Place::HeapExact) {
			heap_ = std::malloc(n);
			if (n)
				std::memcpy(heap_, b.data(), n);
			return static_cast<const char *>(heap_);
		}
		char *at = spot.place == Place::GuardAfter ? data_ + capacity() - n : data_;
		if (spot.offset != kFlush && spot.place == Place::GuardAfter)
			at -= (reinterpret_cast<uintptr_t>(at) - spot.offset) & 15;
		else if (spot.offset != kFlush)
			at += spot.offset; // data_ starts a page
		if (n)
			std::memcpy(at, b.data(), n);
		laid_ = at;
		laid_n_ = n;
		return at;
	}
	void release()
	{
		std::free(heap_);
		heap_ = nullptr;
		if (laid_n_)
			std::memset(laid_, kFill, laid_n_);
		laid_n_ = 0;
	}

private:
	Arena()
	{
		page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
		pages_ = (kArenaBytes + page_ - 1) / page_;
		void *m = mmap(nullptr, (pages_ + 2) * page_, PROT_READ | PROT_WRITE,
			MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
		if (m == MAP_FAILED)
			std::abort();
		char *base = static_cast<char *>(m);
		if (mprotect(base, page_, PROT_NONE) != 0 ||
			mprotect(base + (pages_ + 1) * page_, page_, PROT_NONE) != 0)
			std::abort();
		data_ = base + page_;
		std::memset(data_, kFill, capacity());

		struct sigaction sa = {};
		sa.sa_handler = on_fault;
		sigemptyset(&sa.sa_mask);
		sigaction(SIGSEGV, &sa, nullptr);
		sigaction(SIGBUS, &sa, nullptr);
#ifdef PELK_ASAN
		__asan_set_error_report_callback(on_report);
#endif
	}
	size_t page_;
	size_t pages_;
	char *data_;
	void *heap_ = nullptr;
	char *laid_ = nullptr;
	size_t laid_n_ = 0;
};

struct Outcome {
	bool strayed;
	size_t got;
};

Outcome call(const char *s, size_t maxlen)
{
	Arena::get(); // handlers in place
	volatile size_t got = 0;
	reports = 0;
	if (sigsetjmp(fault_return, 1) != 0)
		return {true, 0};
	armed = 1;
	got = pelkns_strnlen(s, maxlen);
	armed = 0;
	return {reports != 0, got};
}

// One line for load-trace, before the call, so that a call that never
// returns is still named.
void note_call(FILE *calls, const char *s, size_t maxlen, size_t want, const std::string &what)
{
	if (!calls)
		return;
	std::fprintf(calls, "%lx %zx %zu %s\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(s)),
		maxlen, want, what.c_str());
	std::fflush(calls);
}

// "" when the routine returned what it should and read only what it may.
std::string check(const Case &c, Spot spot, FILE *calls = nullptr)
{
	Arena &arena = Arena::get();
	size_t n = readable(c);
	if (n > c.bytes.size() || n + 16 > arena.capacity())
		return describe(c, spot) + ": the case has too few bytes, or too many";
	const char *s = arena.lay(spot, c.bytes, n);
	// Only the traced run keeps a log, so only it pays for the description.
	if (calls)
		note_call(calls, s, c.maxlen, c.want, describe(c, spot));
	Outcome o = call(s, c.maxlen);
	arena.release();
	if (o.strayed)
		return describe(c, spot) + ": read a byte outside the " + std::to_string(n) + " it may read";
	if (o.got != c.want)
		return describe(c, spot) + ": returned " + std::to_string(o.got) + ", want " +
			std::to_string(c.want);
	return "";
}

Bytes text(const char *s, size_t n) { return Bytes(s, s + n); }
Bytes repeat(unsigned char b, size_t n, bool terminated)
{
	Bytes v(n, b);
	if (terminated)
		v.push_back(0);
	return v;
}

const std::vector<Case> &table()
{
	static const std::vector<Case> cases = {
		{"Bound0", text("abc", 4), 0, 0},
		{"Bound0AtEmpty", text("", 1), 0, 0},
		{"Empty", text("", 1), 1, 0},
		{"EmptyLargestBound", text("", 1), kLargest, 0},
		{"TerminatorBeforeBound", text("abc", 4), 7, 3},
		{"TerminatorAtLastByte", text("abc", 4), 4, 3},
		{"TerminatorJustPastBound", text("abc", 4), 3, 3},
		{"TerminatorFarPastBound", text("abc", 4), 2, 2},
		{"BoundIsWholeRegion", repeat('x', 13, false), 13, 13},
		{"Bound1", text("abc", 4), 1, 1},
		{"HighAndLowBytes", {0x80, 0xff, 0x01, 0x00}, 4, 3},
		{"EveryKindOfByte", {0x01, 0x7f, 0x80, 0xff, 0x00}, 5, 4},
		{"BytesAfterTerminator", text("abc\0def", 7), 7, 3},
		{"LargestBound", text("hello", 6), kLargest, 5},
		{"TopBitBound", text("hello", 6), kTopBit, 5},
		{"TopBitOddBound", text("hello", 6), kTopBit | 0x2b, 5},
		{"LargestBoundMinus1", text("hello", 6), kLargest - 1, 5},
		{"LongerThanAPage", repeat(0xa5, 5000, true), kLargest, 5000},
		{"LongBoundStopsEarly", repeat(0xa5, 5000, true), 4099, 4099},
		// Past what a 16-bit count holds.
		{"LongerThan64KiB", repeat(0xa5, 70001, true), kLargest, 70001},
		{"BoundPast64KiB", repeat(0xa5, 70001, true), 65539, 65539},
	};
	return cases;
}

// Every pattern of zero and non-zero bytes up to 8 long, each followed by a
// terminator, under every bound up to one past that and the large bounds.
std::vector<Case> exhaustive()
{
	static const unsigned char nonzero[] = {0x01, 0x7f, 0x80, 0xff};
	std::vector<Case> cases;
	for (size_t n = 0; n <= 8; n++) {
		for (unsigned mask = 0; mask < (1u << n); mask++) {
			Bytes b;
			std::string pat;
			for (size_t i = 0; i < n; i++) {
				bool zero = mask >> i & 1;
				b.push_back(zero ? 0 : nonzero[(i + mask) % 4]);
				pat += zero ? '0' : 'x';
			}
			b.push_back(0);
			size_t end = std::find(b.begin(), b.end(), 0) - b.begin();
			std::vector<size_t> bounds = {kTopBit, kLargest};
			for (size_t m = 0; m <= n + 1; m++)
				bounds.push_back(m);
			for (size_t m : bounds)
				cases.push_back({"pattern " + pat, b, m, std::min(end, m)});
		}
	}
	return cases;
}

// Every non-zero byte value at each of the first 255 offsets: 1 to 255,
// rotated, under bounds that end before, at and after the terminator.
std::vector<Case> every_byte()
{
	std::vector<Case> cases;
	for (unsigned r = 0; r < 255; r++) {
		Bytes b;
		for (unsigned i = 0; i < 255; i++)
			b.push_back(static_cast<unsigned char>(1 + (i + r) % 255));
		b.push_back(0);
		for (size_t m : {kLargest, size_t(256), size_t(255), size_t(254)})
			cases.push_back({"bytes 1-255 rotated by " + std::to_string(r), b, m,
				std::min(size_t(255), m)});
	}
	return cases;
}

std::vector<Spot> every_offset(Place p)
{
	std::vector<Spot> spots = {{p, kFlush}};
	if (p != Place::HeapExact)
		for (int k = 0; k < 16; k++)
			spots.push_back({p, k});
	return spots;
}

// Runs cases at each spot, reporting the first few failures.
void run_all(const std::vector<Case> &cases, const std::vector<Spot> &spots)
{
	size_t failed = 0, ran = 0;
	for (const Spot &spot : spots) {
		for (const Case &c : cases) {
			std::string failure = check(c, spot);
			ran++;
			if (!failure.empty()) {
				ADD_FAILURE() << failure;
				if (++failed == 10)
					break; // enough to see the fault
			}
		}
		if (failed == 10)
			break;
	}
	testing::Test::RecordProperty("cases", static_cast<int>(ran));
	EXPECT_EQ(failed, 0u) << "stopped after " << ran << " of " << cases.size() * spots.size() << " cases";
}

// What the load trace covers: every table case that is short enough to
// trace at every offset near both guards, the longer ones against each
// guard, and a sample of the generated cases.
constexpr size_t kTraceEveryOffset = 64;
constexpr size_t kTraceLongest = 8192; // beyond, the log runs to gigabytes

struct TracedCase {
	Case c;
	Spot spot;
};

std::vector<TracedCase> traced()
{
	std::vector<TracedCase> t;
	const Place guards[] = {Place::GuardAfter, Place::GuardBefore};
	for (const Case &c : table()) {
		size_t n = readable(c);
		for (Place p : guards) {
			if (n <= kTraceEveryOffset)
				for (const Spot &spot : every_offset(p))
					t.push_back({c, spot});
			else if (n <= kTraceLongest)
				t.push_back({c, {p, kFlush}});
		}
	}
	// One generated case in 53, and one of the every-byte cases in 85, a
	// stride that steps through their four bounds; each at an offset and
	// near a guard that vary with it.
	std::vector<Case> generated = exhaustive();
	for (size_t i = 0; i < generated.size(); i += 53)
		t.push_back({generated[i], {guards[i % 2], static_cast<int>(i / 2 % 16)}});
	std::vector<Case> bytes = every_byte();
	for (size_t i = 0; i < bytes.size(); i += 85)
		t.push_back({bytes[i], {guards[i % 2], static_cast<int>(i % 16)}});
	return t;
}

class Table : public testing::TestWithParam<std::tuple<Case, Place>> {};

TEST_P(Table, ReadsOnlyItsBytes)
{
	auto [c, p] = GetParam();
	std::string failure = check(c, {p, kFlush});
	EXPECT_TRUE(failure.empty()) << failure;
}

INSTANTIATE_TEST_SUITE_P(Strnlen, Table,
	testing::Combine(testing::ValuesIn(table()), testing::ValuesIn(places())),
	[](const testing::TestParamInfo<Table::ParamType> &info) {
		return std::get<0>(info.param).name + "_" + place_name(std::get<1>(info.param));
	});

class Exhaustive : public testing::TestWithParam<Place> {};

TEST_P(Exhaustive, EveryShortPattern) { run_all(exhaustive(), {{GetParam(), kFlush}}); }

INSTANTIATE_TEST_SUITE_P(Strnlen, Exhaustive, testing::ValuesIn(places()),
	[](const testing::TestParamInfo<Place> &info) { return std::string(place_name(info.param)); });

class EveryByte : public testing::TestWithParam<Place> {};

TEST_P(EveryByte, IsACharacterAtEveryOffset) { run_all(every_byte(), every_offset(GetParam())); }

INSTANTIATE_TEST_SUITE_P(Strnlen, EveryByte, testing::ValuesIn(places()),
	[](const testing::TestParamInfo<Place> &info) { return std::string(place_name(info.param)); });

TEST(Traced, EveryOffsetNearBothGuards)
{
	const char *path = std::getenv("PELK_CALL_LOG");
	FILE *calls = path ? std::fopen(path, "w") : nullptr;
	ASSERT_TRUE(!path || calls) << "cannot write " << path;
	size_t failed = 0;
	for (const TracedCase &t : traced()) {
		std::string failure = check(t.c, t.spot, calls);
		if (!failure.empty() && ++failed <= 10)
			ADD_FAILURE() << failure;
	}
	note_call(calls, nullptr, 0, 0, "null s, maxlen 0");
	Outcome o = call(nullptr, 0);
	EXPECT_FALSE(o.strayed || o.got != 0) << "null s, maxlen 0";
	if (calls) {
		EXPECT_EQ(std::fclose(calls), 0) << "cannot write " << path;
	}
}

TEST(Strnlen, NullWithBound0)
{
	Outcome o = call(nullptr, 0);
	EXPECT_FALSE(o.strayed) << "null s, maxlen 0: dereferenced s";
	EXPECT_EQ(o.got, 0u) << "null s, maxlen 0";
}

} // namespace

#ifdef PELK_ASAN
// Report every stray read, even one from a place that strayed before, and
// carry on, so that it fails its own case; faults on the guard pages are
// left to the test's handler.
extern "C" const char *__asan_default_options()
{
	return "halt_on_error=0:suppress_equal_pcs=0:handle_segv=0:handle_sigbus=0";
}
#endif
