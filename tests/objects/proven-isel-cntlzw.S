# SPDX-License-Identifier: MIT
# A correct routine in the forms of -mcpu=e500mc: a zero byte found by
# cntlzw (32 leading zeros, bit 5 of the count), the count clamped to the
# bound by isel.  The prover must prove it, for that CPU alone.
# cpu: e500mc
# expect: proved for e500mc:
#define BOUND_BIT 28
#define BODY "isel-body.inc"
#include "strnlen.inc"
