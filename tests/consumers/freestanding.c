/* SPDX-License-Identifier: MIT */
/*
 * The installed libpelk in a program for the target with nothing else in
 * it: no C library, no start files.  It prints its report and leaves with
 * the exit system call, its status the verdict.  Only the kernel is there,
 * so it calls it itself.
 */
#include <stddef.h>

#include "cases.h"

#define SYS_exit 1
#define SYS_write 4

/* Linux's system call on 32-bit PowerPC: number in r0, arguments from r3. */
static long syscall3(long nr, long a, long b, long c)
{
	register long r0 __asm__("r0") = nr;
	register long r3 __asm__("r3") = a;
	register long r4 __asm__("r4") = b;
	register long r5 __asm__("r5") = c;

	__asm__ volatile("sc"
			 : "+r"(r0), "+r"(r3), "+r"(r4), "+r"(r5)
			 :
			 : "r6", "r7", "r8", "r9", "r10", "r11", "r12", "cr0", "ctr", "xer", "memory");
	return r3;
}

static void put(const char *text, size_t len) { syscall3(SYS_write, 1, (long)text, (long)len); }

/* The kernel enters here with the stack set; nothing returns from it. */
void _start(void) __attribute__((noreturn));

void _start(void)
{
	int wrong = check_cases(put);

	syscall3(SYS_exit, wrong != 0, 0, 0);
	for (;;)
		;
}
