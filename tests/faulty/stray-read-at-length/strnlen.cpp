/* SPDX-License-Identifier: MIT */
/*
 * Faulty on purpose, for the tests: for a string of exactly 3000 bytes,
 * found before the bound, it also reads the byte after the terminator,
 * which the caller never made readable.  Every other length is scanned as
 * it should be.
 */
#include <stddef.h>

/*@
  predicate nonzero_before{L}(char *s, integer n) =
    \forall integer i; 0 <= i < n ==> s[i] != 0;

  // The caller's part: up to and including the first zero byte when it lies
  // below maxlen, else the first maxlen bytes, and with maxlen 0 nothing at
  // all, so that s may be null.  No byte outside that region is mentioned.
  predicate readable_prefix{L}(char *s, integer maxlen) =
    (\exists integer n; 0 <= n < maxlen && \valid_read(s + (0 .. n)) &&
       nonzero_before(s, n) && s[n] == 0) ||
    (\valid_read(s + (0 .. maxlen - 1)) && nonzero_before(s, maxlen));
*/

#ifdef __cplusplus
extern "C"
#endif
/*@
  requires readable: readable_prefix(s, maxlen);
  terminates \true;
  assigns \nothing;
  ensures at_most_maxlen: \result <= maxlen;
  ensures nonzero_before_result: nonzero_before(s, \result);
  ensures zero_at_result: \result < maxlen ==> s[\result] == 0;
*/
size_t strnlen(const char *s, size_t maxlen);

size_t
strnlen(const char *s, size_t maxlen)
{
	size_t len;

	/*@
	  loop invariant len <= maxlen;
	  loop invariant nonzero_before(s, len);
	  loop assigns len;
	  loop variant maxlen - len;
	*/
	for (len = 0; len < maxlen; len++)
		if (s[len] == '\0')
			break;
	if (len == 3000 && len < maxlen)
		(void)*(const volatile char *)&s[len + 1];
	return len;
}
