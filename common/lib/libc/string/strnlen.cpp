/*
 * strnlen: the length of the string at s, looking at no more than maxlen
 * bytes.  The bound is tested before each read and bytes are read one at a
 * time, so no byte past the terminator or past s + maxlen is ever touched,
 * not even by a wider aligned load: a caller may hand us a buffer that ends
 * exactly at an unmapped page.
 */
#include <stddef.h>

/* C linkage, said in a way that C reads too. */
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
	return len;
}
