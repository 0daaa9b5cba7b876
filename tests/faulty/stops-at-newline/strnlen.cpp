/* SPDX-License-Identifier: MIT */
/*
 * Faulty on purpose, for the tests: a newline ends the string too.
 */
#include <stddef.h>

#ifdef __cplusplus
extern "C"
#endif
size_t strnlen(const char *s, size_t maxlen);

size_t
strnlen(const char *s, size_t maxlen)
{
	size_t len;

	for (len = 0; len < maxlen; len++)
		if (s[len] == '\0' || s[len] == '\n')
			break;
	return len;
}
