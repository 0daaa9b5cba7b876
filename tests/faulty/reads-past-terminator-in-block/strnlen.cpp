/* SPDX-License-Identifier: MIT */
/*
 * Faulty on purpose, for the tests: after the terminator it also reads the
 * next byte, when that byte lies in the same 16-byte block.  Such a read
 * never reaches a guard page; the count is right.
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
	if (len < maxlen && ((size_t)&s[len + 1] & 15) != 0)
		(void)*(const volatile char *)&s[len + 1];
	return len;
}
