/* SPDX-License-Identifier: MIT */
/*
 * The contract of strnlen once more, as README.md states it to the user,
 * written apart from the routine and in other words than its own.  The
 * function below has this contract and only calls the routine, so WP can
 * prove it only when, for every s and maxlen, what is asked of the caller
 * here meets the routine's precondition, and the routine's postconditions
 * give all that is promised here.  A routine that asks for more, or promises
 * less, than the user is told fails here, whatever its own contract says.
 *
 * Nothing is shared with the routine's file but the prototype: no predicate,
 * so that neither file can change what the other's words mean.
 */
#include <stddef.h>

size_t strnlen(const char *s, size_t maxlen);

/*@
  // The caller's part.  With maxlen 0 nothing; otherwise the string up to
  // and including its first zero byte, or the first maxlen bytes, whichever
  // is shorter: either region being readable is enough.
  requires caller_duty:
    maxlen == 0 ||
    (\exists integer n; 0 <= n < maxlen && s[n] == 0 &&
       (\forall integer i; 0 <= i < n ==> s[i] != 0) &&
       \valid_read(s + (0 .. n))) ||
    \valid_read(s + (0 .. maxlen - 1));
  terminates \true;
  // It never writes through s, nor anywhere else.
  assigns \nothing;
  // The number of bytes before the first zero byte, or maxlen when none of
  // the first maxlen bytes is zero, whichever is smaller.
  ensures routine_promise:
    (\exists integer n; 0 <= n < maxlen && s[n] == 0 &&
       (\forall integer i; 0 <= i < n ==> s[i] != 0) && \result == n) ||
    ((\forall integer i; 0 <= i < maxlen ==> s[i] != 0) && \result == maxlen);
*/
size_t
strnlen_as_documented(const char *s, size_t maxlen)
{
	return strnlen(s, maxlen);
}
