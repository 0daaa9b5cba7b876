/* SPDX-License-Identifier: MIT */
/*
 * The installed libpelk on a bare board: qemu's mpc8544ds, no firmware, no
 * operating system.  The report goes out on the board's serial port, then
 * the board is reset, which with -no-reboot ends the emulator.
 *
 * The devices sit in the CCSR block at 0xe0000000, where qemu's monitor
 * ("info mtree") shows the 16550 UART at 0x4500 and the global utilities
 * at 0xe0000; start.S maps the block.
 */
#include <stddef.h>

#include "../cases.h"

#define CCSR 0xe0000000u
#define UART (CCSR + 0x4500)
#define GUTS (CCSR + 0xe0000)

#define UART_THR 0 /* transmit holding register */
#define UART_LSR 5 /* line status register */
#define LSR_THRE 0x20 /* room to transmit */

#define GUTS_RSTCR 0xb0 /* reset control register */
#define RSTCR_HRESET 0x2 /* request a hard reset */

#define REG8(a) (*(volatile unsigned char *)(a))
#define REG32(a) (*(volatile unsigned int *)(a))

int main(void);

static void put(const char *text, size_t len)
{
	size_t i;

	for (i = 0; i < len; i++) {
		while ((REG8(UART + UART_LSR) & LSR_THRE) == 0)
			;
		REG8(UART + UART_THR) = (unsigned char)text[i];
	}
}

int main(void)
{
	check_cases(put);
	/* The report is the verdict: the check reads it off the serial port. */
	REG32(GUTS + GUTS_RSTCR) = RSTCR_HRESET;
	for (;;)
		;
}
