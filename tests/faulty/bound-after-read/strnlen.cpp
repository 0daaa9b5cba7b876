/*
 * Faulty on purpose, for the tests: the byte is read before the bound is
 * tested, so a string that fills its bound is read one byte too far, and
 * maxlen 0 still reads s[0].
 */
#include <stddef.h>

extern "C" size_t
strnlen(const char *s, size_t maxlen)
{
	size_t len;

	for (len = 0; s[len] != '\0' && len < maxlen; len++)
		continue;
	return len;
}
