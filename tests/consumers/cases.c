/* SPDX-License-Identifier: MIT */
/*
 * One line per case, "pelkns_strnlen(S, MAXLEN) = RESULT", with
 * " (want N)" added when the result is wrong, then a verdict line; a right
 * library prints exactly tests/consumers/expected.  Nothing here may come
 * from a C library: these programs have none.
 */
#include <pelk.h>

#include "cases.h"

#define LONG_LEN 2023

/* Long enough that a library wrong at one length in the thousands shows. */
static char letters[LONG_LEN + 1];

static const struct {
	const char *what; /* s, as the report names it */
	const char *s;
	size_t maxlen;
	size_t want;
} cases[] = {
	{"\"hello\"", "hello", 64, 5},
	{"\"hello\"", "hello", 3, 3}, /* the bound stops it */
	{"\"hello\"", "hello", 5, 5}, /* the terminator lies at the bound */
	{"\"\"", "", 64, 0},
	{"\"a\\x80\\xff\\x7f\"", "a\x80\xff\x7f", 64, 4}, /* high bytes count */
	{"NULL", NULL, 0, 0},
	{"\"hello\"", "hello", (size_t)1 << (sizeof(size_t) * 8 - 1), 5},
	{"\"hello\"", "hello", (size_t)-1, 5},
	{"2023 letters", letters, (size_t)-1, LONG_LEN},
	{"2023 letters", letters, LONG_LEN, LONG_LEN},
	{"2023 letters", letters, 1000, 1000},
};

#define NCASES (sizeof(cases) / sizeof(cases[0]))

struct line {
	char text[96];
	size_t len;
};

static void add(struct line *l, const char *s)
{
	while (*s != '\0' && l->len < sizeof(l->text))
		l->text[l->len++] = *s++;
}

static void add_number(struct line *l, size_t n)
{
	char digits[24];
	size_t i = sizeof(digits);

	digits[--i] = '\0';
	do
		digits[--i] = (char)('0' + n % 10);
	while ((n /= 10) != 0);
	add(l, digits + i);
}

int check_cases(put_fn *put)
{
	struct line l;
	size_t i, got;
	int wrong = 0;

	/* Not a constant fill, which the compiler could make a call to memset. */
	for (i = 0; i < LONG_LEN; i++)
		letters[i] = (char)('a' + i % 26);

	for (i = 0; i < NCASES; i++) {
		got = pelkns_strnlen(cases[i].s, cases[i].maxlen);
		l.len = 0;
		add(&l, "pelkns_strnlen(");
		add(&l, cases[i].what);
		add(&l, ", ");
		add_number(&l, cases[i].maxlen);
		add(&l, ") = ");
		add_number(&l, got);
		if (got != cases[i].want) {
			add(&l, " (want ");
			add_number(&l, cases[i].want);
			add(&l, ")");
			wrong++;
		}
		add(&l, "\n");
		put(l.text, l.len);
	}

	l.len = 0;
	if (wrong == 0) {
		add(&l, "verdict: all ");
		add_number(&l, NCASES);
		add(&l, " results right\n");
	} else {
		add(&l, "verdict: ");
		add_number(&l, (size_t)wrong);
		add(&l, " of ");
		add_number(&l, NCASES);
		add(&l, " results wrong\n");
	}
	put(l.text, l.len);
	return wrong;
}
