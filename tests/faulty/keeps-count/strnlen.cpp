/* SPDX-License-Identifier: MIT */
/*
 * Faulty on purpose, for the tests: a call counter is static data, reached
 * through the code by a relocation, and kept up to date by a store.
 */
#include <stddef.h>

static size_t calls;

extern "C" size_t
strnlen(const char *s, size_t maxlen)
{
	size_t len;

	calls = calls + 1;
	for (len = 0; len < maxlen; len++)
		if (s[len] == '\0')
			break;
	return len;
}
