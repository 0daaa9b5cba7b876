/* SPDX-License-Identifier: MIT */
/*
 * Faulty on purpose, for the tests: the first byte is read twice.  The count
 * is right and no byte outside the caller's is touched, but each byte may be
 * read at most once.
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

	if (maxlen != 0)
		(void)*(const volatile char *)s;
	for (len = 0; len < maxlen; len++)
		if (*(const volatile char *)&s[len] == '\0')
			break;
	return len;
}
