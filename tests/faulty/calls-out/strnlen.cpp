/* SPDX-License-Identifier: MIT */
/*
 * Faulty on purpose, for the tests: the routine calls out to a hook that
 * it does not define.
 */
#include <stddef.h>

extern "C" void pelk_trace(size_t len);

extern "C" size_t
strnlen(const char *s, size_t maxlen)
{
	size_t len;

	for (len = 0; len < maxlen; len++)
		if (s[len] == '\0')
			break;
	pelk_trace(len);
	return len;
}
