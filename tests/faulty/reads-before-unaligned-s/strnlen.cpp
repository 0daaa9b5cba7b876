/* SPDX-License-Identifier: MIT */
/*
 * Faulty on purpose, for the tests: when s is not 8-aligned it also reads
 * the byte before s, as a scan that starts at the aligned word would.  That
 * byte lies in the page of s; the count is right.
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

	if (maxlen != 0 && ((size_t)s & 7) != 0)
		(void)*(const volatile char *)(s - 1);
	for (len = 0; len < maxlen; len++)
		if (s[len] == '\0')
			break;
	return len;
}
