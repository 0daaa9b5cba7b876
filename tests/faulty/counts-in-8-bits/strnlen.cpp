/* SPDX-License-Identifier: MIT */
/*
 * Faulty on purpose, for the tests: the count is kept in 8 bits, so under a
 * bound above 255 a string longer than that is scanned for ever.
 */
#include <stddef.h>

#ifdef __cplusplus
extern "C"
#endif
size_t strnlen(const char *s, size_t maxlen);

size_t
strnlen(const char *s, size_t maxlen)
{
	unsigned char len;

	for (len = 0; len < maxlen; len++)
		if (s[len] == '\0')
			break;
	return len;
}
