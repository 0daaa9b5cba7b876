/* SPDX-License-Identifier: MIT */
/*
 * Faulty on purpose, for the tests: the count comes back in 16 bits, so a
 * string of 64 KiB or more is counted short.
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
		if (s[len] == '\0')
			break;
	return (unsigned short)len;
}
