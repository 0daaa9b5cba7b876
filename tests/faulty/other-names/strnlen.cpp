/* SPDX-License-Identifier: MIT */
/*
 * Faulty on purpose, for the tests: it works, but its parameters and local
 * are not the ones the debugging information must show.
 */
#include <stddef.h>

extern "C" size_t
strnlen(const char *str, size_t n)
{
	size_t i;

	for (i = 0; i < n; i++)
		if (str[i] == '\0')
			break;
	return i;
}
