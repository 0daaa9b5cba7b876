/* SPDX-License-Identifier: MIT */
/*
 * The installed libpelk in an ordinary program for the target, as a build
 * system links it: the report of tests/consumers/cases.c on the standard
 * output, the verdict in the exit status.
 */
#include <stdio.h>

#include "cases.h"

static void put(const char *text, size_t len) { fwrite(text, 1, len, stdout); }

int main(void) { return check_cases(put) == 0 ? 0 : 1; }
