/* SPDX-License-Identifier: MIT */
/*
 * Faulty on purpose, for the tests: the count is right, but CR fields 2-4,
 * which the caller may keep values in across the call, come back cleared.
 * The compiler is not told, so nothing saves them.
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
	__asm__ volatile("mtcrf 0x38, %0" : : "r"(0));
	return len;
}
