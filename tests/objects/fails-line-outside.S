/* SPDX-License-Identifier: MIT */
# The loop's rows name line 12, before the function's own line, 46.
# expect: fail line-table
#define LOOP_LINE 12
#include "debug-leaf.inc"
