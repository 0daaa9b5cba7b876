// SPDX-License-Identifier: MIT
// The main of every GoogleTest suite of libpelk: it runs the tests as
// GoogleTest's own main does, and writes each test's verdict in the
// checks' own lines, to the file --lines=FILE names (else to the standard
// output), for the driver (tests/driver/) to read as it reads every other check:
//
//   pass SUITE.NAME          the test ran, and passed
//   fail SUITE.NAME: WHY     it failed, was skipped, or was never run
//   cases N                  the cases its generated tests ran, when any
//   end                      the last line, once every test has ended
//
// With --gtest_list_tests it runs no test, and writes instead, to that
// file, "listed SUITE.NAME" for each test a run with the same arguments
// would report on, and "end".
//
// A verdict is written, and flushed, as each test ends, so that a run that
// crashes or hangs leaves the ones before it; such a run has no "end", and
// that is what fails it, whatever the lines before said.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class Lines : public testing::EmptyTestEventListener {
public:
	explicit Lines(std::FILE *out) : out_(out) {}

	void OnTestEnd(const testing::TestInfo &t) override
	{
		const testing::TestResult &r = *t.result();
		if (r.Skipped())
			verdict(t, "skipped");
		else if (r.Failed())
			verdict(t, "failed");
		else
			verdict(t, nullptr);
		// The generated tests record how many cases they ran.
		for (int i = 0; i < r.test_property_count(); i++)
			if (std::strcmp(r.GetTestProperty(i).key(), "cases") == 0)
				cases_ += std::strtoul(r.GetTestProperty(i).value(), nullptr, 10);
	}

	void OnTestProgramEnd(const testing::UnitTest &u) override
	{
		// A test that was to be reported but never ran, e.g. a disabled
		// one, fails: only a test that ran and passed passes.
		for (int i = 0; i < u.total_test_suite_count(); i++) {
			const testing::TestSuite &s = *u.GetTestSuite(i);
			for (int j = 0; j < s.total_test_count(); j++) {
				const testing::TestInfo &t = *s.GetTestInfo(j);
				if (t.is_reportable() && !t.should_run())
					verdict(t, "not run");
			}
		}
		if (cases_)
			std::fprintf(out_, "cases %lu\n", cases_);
		std::fprintf(out_, "end\n");
		std::fflush(out_);
	}

private:
	void verdict(const testing::TestInfo &t, const char *why)
	{
		std::fprintf(out_, "%s %s.%s%s%s\n", why ? "fail" : "pass", t.test_suite_name(), t.name(),
			why ? ": " : "", why ? why : "");
		std::fflush(out_);
	}

	std::FILE *out_;
	unsigned long cases_ = 0;
};

// The tests a run would report on, chosen by its filter as GoogleTest
// chooses them before any test starts; then the program ends, having run
// none of them.
class Listing : public testing::EmptyTestEventListener {
public:
	explicit Listing(std::FILE *out) : out_(out) {}

	void OnTestProgramStart(const testing::UnitTest &u) override
	{
		for (int i = 0; i < u.total_test_suite_count(); i++) {
			const testing::TestSuite &s = *u.GetTestSuite(i);
			for (int j = 0; j < s.total_test_count(); j++) {
				const testing::TestInfo &t = *s.GetTestInfo(j);
				if (t.is_reportable())
					std::fprintf(out_, "listed %s.%s\n", t.test_suite_name(), t.name());
			}
		}
		std::fprintf(out_, "end\n");
		std::exit(std::fclose(out_) == 0 ? 0 : 1);
	}

private:
	std::FILE *out_;
};

} // namespace

int main(int argc, char **argv)
{
	testing::InitGoogleTest(&argc, argv);
	// What GoogleTest left is ours: --lines=FILE, and nothing else.
	std::FILE *out = stdout;
	for (int i = 1; i < argc; i++) {
		if (std::strncmp(argv[i], "--lines=", 8) != 0 || out != stdout) {
			std::fprintf(stderr,
				"%s: unknown argument %s; takes GoogleTest's and --lines=FILE, once\n",
				argv[0], argv[i]);
			return 2;
		}
		out = std::fopen(argv[i] + 8, "w");
		if (!out) {
			std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[i] + 8);
			return 2;
		}
	}
	testing::TestEventListeners &listeners = testing::UnitTest::GetInstance()->listeners();
	if (GTEST_FLAG_GET(list_tests) && out != stdout) {
		GTEST_FLAG_SET(list_tests, false);
		listeners.Append(new Listing(out));
	} else {
		listeners.Append(new Lines(out));
	}
	return RUN_ALL_TESTS();
}
