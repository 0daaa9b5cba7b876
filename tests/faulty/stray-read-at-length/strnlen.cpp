/*
 * Faulty on purpose, for the tests: for a string of exactly 3000 bytes,
 * found before the bound, it also reads the byte after the terminator,
 * which the caller never made readable.  Every other length is scanned as
 * it should be.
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
	if (len == 3000 && len < maxlen)
		(void)*(const volatile char *)&s[len + 1];
	return len;
}
