/*
 * Faulty on purpose, for the tests: a string of exactly 2023 bytes is
 * counted one short.  It reads only what it may.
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
	if (len == 2023)
		len--;
	return len;
}
