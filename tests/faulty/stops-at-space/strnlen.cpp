/* SPDX-License-Identifier: MIT */
/*
 * Faulty on purpose, for the tests: the test for the terminator masks off
 * the case bit, so a space (0x20) ends the string too.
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
		if ((s[len] & 0xdf) == 0)
			break;
	return len;
}
