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

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#endif

extern "C" size_t pelkns_strnlen(const char *s, size_t maxlen);

namespace {

constexpr size_t kLargest = SIZE_MAX;
constexpr size_t kTopBit = SIZE_MAX / 2 + 1;

using Bytes = std::vector<unsigned char>;

struct Case {
	std::string name;
	Bytes bytes;   // the string, with whatever follows its terminator
	size_t maxlen;
	size_t want;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// The routine may read the bytes up to the terminator, or up to the bound.
size_t readable(const Case &c) { return std::min(c.want + 1, c.maxlen); }

enum class Place { GuardAfter, GuardBefore, HeapExact };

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
#ifdef __SANITIZE_ADDRESS__
	return {Place::GuardAfter, Place::GuardBefore, Place::HeapExact};
#else
	return {Place::GuardAfter, Place::GuardBefore};
#endif
}

std::string describe(const Case &c, Place p)
{
	std::string d = c.name + " {";
	char hex[8];
	for (size_t i = 0; i < c.bytes.size() && i < 24; i++) {
		std::snprintf(hex, sizeof hex, "%s%02x", i ? " " : "", c.bytes[i]);
		d += hex;
	}
	if (c.bytes.size() > 24)
		d += " ... (" + std::to_string(c.bytes.size()) + " bytes)";
	d += "} maxlen " + std::to_string(c.maxlen) + ", " + place_name(p);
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
	signal(sig, SIG_DFL);   // not ours: fault again, for real
}

#ifdef __SANITIZE_ADDRESS__
void on_report(const char *) { reports = reports + 1; }
#endif

// Guard, data, data, guard: the data pages hold a case's readable bytes
// pushed against one guard or the other.
class Arena {
public:
	static Arena &get()
	{
		static Arena arena;
		return arena;
	}
	size_t capacity() const { return 2 * page_; }

	// Where the first n bytes of b now lie, with nothing readable beyond
	// them on the guarded side.
	const char *lay(Place p, const Bytes &b, size_t n)
	{
		std::memset(data_, 0x55, capacity());   // non-zero: strays do not stop
		if (p == Place::HeapExact) {
			heap_ = std::malloc(n);
			if (n)
				std::memcpy(heap_, b.data(), n);
			return static_cast<const char *>(heap_);
		}
		char *at = p == Place::GuardAfter ? data_ + capacity() - n : data_;
		if (n)
			std::memcpy(at, b.data(), n);
		return at;
	}
	void release()
	{
		std::free(heap_);
		heap_ = nullptr;
	}

private:
	Arena()
	{
		page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
		void *m = mmap(nullptr, 4 * page_, PROT_READ | PROT_WRITE,
		    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
		if (m == MAP_FAILED)
			std::abort();
		char *base = static_cast<char *>(m);
		if (mprotect(base, page_, PROT_NONE) != 0 ||
		    mprotect(base + 3 * page_, page_, PROT_NONE) != 0)
			std::abort();
		data_ = base + page_;

		struct sigaction sa = {};
		sa.sa_handler = on_fault;
		sigemptyset(&sa.sa_mask);
		sigaction(SIGSEGV, &sa, nullptr);
		sigaction(SIGBUS, &sa, nullptr);
#ifdef __SANITIZE_ADDRESS__
		__asan_set_error_report_callback(on_report);
#endif
	}
	size_t page_;
	char *data_;
	void *heap_ = nullptr;
};

struct Outcome {
	bool strayed;
	size_t got;
};

Outcome call(const char *s, size_t maxlen)
{
	Arena::get();   // handlers in place
	volatile size_t got = 0;
	reports = 0;
	if (sigsetjmp(fault_return, 1) != 0)
		return {true, 0};
	armed = 1;
	got = pelkns_strnlen(s, maxlen);
	armed = 0;
	return {reports != 0, got};
}

// "" when the routine returned what it should and read only what it may.
std::string check(const Case &c, Place p)
{
	Arena &arena = Arena::get();
	size_t n = readable(c);
	if (n > c.bytes.size() || n > arena.capacity())
		return describe(c, p) + ": the case has too few bytes, or too many";
	const char *s = arena.lay(p, c.bytes, n);
	Outcome o = call(s, c.maxlen);
	arena.release();
	if (o.strayed)
		return describe(c, p) + ": read a byte outside the " +
		    std::to_string(readable(c)) + " it may read";
	if (o.got != c.want)
		return describe(c, p) + ": returned " + std::to_string(o.got) +
		    ", want " + std::to_string(c.want);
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

class Table : public testing::TestWithParam<std::tuple<Case, Place>> {};

TEST_P(Table, ReadsOnlyItsBytes)
{
	auto [c, p] = GetParam();
	std::string failure = check(c, p);
	EXPECT_TRUE(failure.empty()) << failure;
}

INSTANTIATE_TEST_SUITE_P(Strnlen, Table,
    testing::Combine(testing::ValuesIn(table()), testing::ValuesIn(places())),
    [](const testing::TestParamInfo<Table::ParamType> &info) {
	    return std::get<0>(info.param).name + "_" +
		place_name(std::get<1>(info.param));
    });

class Exhaustive : public testing::TestWithParam<Place> {};

TEST_P(Exhaustive, EveryShortPattern)
{
	std::vector<Case> cases = exhaustive();
	size_t failed = 0, ran = 0;
	for (const Case &c : cases) {
		std::string failure = check(c, GetParam());
		ran++;
		if (!failure.empty()) {
			ADD_FAILURE() << failure;
			if (++failed == 10)
				break;   // enough to see the fault
		}
	}
	RecordProperty("cases", static_cast<int>(ran));
	EXPECT_EQ(failed, 0u) << "stopped after " << ran << " of " << cases.size() << " cases";
}

INSTANTIATE_TEST_SUITE_P(Strnlen, Exhaustive, testing::ValuesIn(places()),
    [](const testing::TestParamInfo<Place> &info) {
	    return std::string(place_name(info.param));
    });

TEST(Strnlen, NullWithBound0)
{
	Outcome o = call(nullptr, 0);
	EXPECT_FALSE(o.strayed) << "null s, maxlen 0: dereferenced s";
	EXPECT_EQ(o.got, 0u) << "null s, maxlen 0";
}

}  // namespace

#ifdef __SANITIZE_ADDRESS__
// Report every stray read, even one from a place that strayed before, and
// carry on, so that it fails its own case; faults on the guard pages are
// left to the test's handler.
extern "C" const char *__asan_default_options()
{
	return "halt_on_error=0:suppress_equal_pcs=0:handle_segv=0:handle_sigbus=0";
}
#endif
