/*
 * pelk.h: libpelk, a freestanding support library for 32-bit PowerPC.
 *
 * pelkns_strnlen(s, maxlen) returns the offset of the first zero byte of s,
 * or maxlen when none of the first maxlen bytes is zero, whichever is
 * smaller.  It reads bytes one at a time, in ascending order, and never
 * past that zero byte or offset maxlen - 1; it writes nothing and calls
 * nothing.  Every byte from 1 to 255 counts as a character.
 *
 * The caller must make readable the bytes of s up to and including its
 * first zero byte when that lies within maxlen, or else the first maxlen
 * bytes.  With maxlen 0 nothing is read, so s may be a null pointer.
 */
#ifndef PELK_H
#define PELK_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

size_t pelkns_strnlen(const char *s, size_t maxlen);

#ifdef __cplusplus
}
#endif

#endif /* PELK_H */
