/* SPDX-License-Identifier: MIT */
/*
 * Faulty on purpose, for the tests: each byte is taken out of the aligned
 * word that holds it.  Such a read never crosses a page, so guard pages do
 * not see it, but it touches up to three bytes outside the caller's.
 */
#include <stddef.h>
#include <stdint.h>

extern "C" size_t
strnlen(const char *s, size_t maxlen)
{
	size_t len;

	for (len = 0; len < maxlen; len++) {
		uintptr_t at = reinterpret_cast<uintptr_t>(s + len);
		uint32_t word = *reinterpret_cast<const uint32_t *>(at & ~uintptr_t(3));
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
		unsigned shift = 8 * (3 - (at & 3));
#else
		unsigned shift = 8 * (at & 3);
#endif
		if ((word >> shift & 0xff) == 0)
			break;
	}
	return len;
}
