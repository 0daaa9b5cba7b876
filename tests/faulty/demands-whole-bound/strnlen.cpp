/* SPDX-License-Identifier: MIT */
/*
 * Faulty on purpose, for the proof: the routine is right, but its contract
 * asks the caller to make all of the first maxlen bytes readable, even when
 * the terminator comes earlier.  Callers that hand over no more than the
 * string cannot meet it.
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

/* C linkage, said in a way that C reads too. */
#ifdef __cplusplus
extern "C"
#endif
/*@
  requires readable: \valid_read(s + (0 .. maxlen - 1));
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
	return len;
}
