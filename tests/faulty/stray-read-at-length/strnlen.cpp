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

  // The caller's part: each byte below maxlen that only non-zero bytes
  // come before, which is the string up to and including its first zero
  // byte when that lies below maxlen, else the first maxlen bytes, and with
  // maxlen 0 nothing at all, so that s may be null.  No byte outside that
  // region is mentioned.
  predicate readable_prefix{L}(char *s, integer maxlen) =
    \forall integer i; 0 <= i < maxlen && nonzero_before(s, i) ==>
      \valid_read(s + i);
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
