/* SPDX-License-Identifier: MIT */
/*
 * Callers of strnlen for the proof, each handing it exactly the bytes its
 * contract asks the caller to make readable and nothing more.  Each call's
 * precondition must be proved, so a contract that asked for more (all of the
 * first maxlen bytes, say) fails here; and each result is proved exact, so a
 * contract that promised too little to fix the count fails too.
 */
#include <stddef.h>

size_t strnlen(const char *s, size_t maxlen);

/*@ assigns \nothing;
    ensures \result == 0; */
size_t
zero_bound_null(void)
{
	return strnlen(NULL, 0);
}

/*@ requires \valid_read(s + (0 .. 3));
    requires s[0] == 'a' && s[1] == 'b' && s[2] == 'c' && s[3] == 0;
    assigns \nothing;
    ensures \result == 3; */
size_t
terminator_before_bound(const char *s)
{
	return strnlen(s, 100);
}

/*@ requires \valid_read(s + (0 .. 3));
    requires s[0] == 'a' && s[1] == 'b' && s[2] == 'c' && s[3] == 0;
    assigns \nothing;
    ensures \result == 3; */
size_t
terminator_at_last_byte(const char *s)
{
	return strnlen(s, 4);
}

/*@ requires \valid_read(s + (0 .. 3));
    requires \forall integer i; 0 <= i < 4 ==> s[i] != 0;
    assigns \nothing;
    ensures \result == 4; */
size_t
no_terminator_in_bound(const char *s)
{
	return strnlen(s, 4);
}

/*@ requires \valid_read(s + (0 .. 2));
    requires s[0] == 'a' && s[1] == 'b' && s[2] == 0;
    assigns \nothing;
    ensures \result == 2; */
size_t
unbounded(const char *s)
{
	return strnlen(s, (size_t)-1);
}
