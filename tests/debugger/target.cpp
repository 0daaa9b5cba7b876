/* SPDX-License-Identifier: MIT */
// The program the debugger stage steps through: main calls pelkns_strnlen
// itself, once for each case, so that every frame of the routine has main
// for its caller.  The first call is the one the README's transcript shows.
// Exits 1 when a count is wrong, so that a run that passed under the
// debugger also computed what it should.

#include <pelk.h>

namespace {

struct Case {
	const char *s;
	size_t maxlen, want;
};

const Case cases[] = {
	{"hello", 64, 5}, // the terminator inside the bound
	{nullptr, 0, 0}, // bound 0: nothing is read, s may be null
	{"", 8, 0}, // the terminator first
	{"abcdefgh", 4, 4}, // no terminator within the bound
};

} // namespace

int main()
{
	int wrong = 0;
	for (const Case &c : cases)
		wrong |= pelkns_strnlen(c.s, c.maxlen) != c.want;
	return wrong;
}
