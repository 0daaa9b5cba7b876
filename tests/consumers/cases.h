/* SPDX-License-Identifier: MIT */
/*
 * The results the target programs check against the installed libpelk.
 * check_cases hands each line of its report to PUT and returns how many
 * results were wrong.
 */
#ifndef CASES_H
#define CASES_H

#include <stddef.h>

typedef void put_fn(const char *text, size_t len);

int check_cases(put_fn *put);

#endif
