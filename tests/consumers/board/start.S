/* SPDX-License-Identifier: MIT */
/*
 * Start code for the image on qemu's mpc8544ds (e500v2).  qemu loads the
 * ELF image and enters it with its first 64 MB of RAM mapped one to one;
 * the devices are not mapped, so map them, then set up C and call main.
 */
#define MAS0 624
#define MAS1 625
#define MAS2 626
#define MAS3 627
#define MAS7 944

	.section .text.start, "ax"
	.globl	_start
_start:
	/*
	 * TLB1 entry 1: the CCSR block, 1 MB at 0xe0000000, one to one,
	 * cache-inhibited and guarded, readable and writable by the
	 * supervisor.  Entry 0 is the RAM mapping we run from.
	 */
	lis	%r3, 0x1001		/* TLBSEL 1, ESEL 1 */
	mtspr	MAS0, %r3
	lis	%r3, 0xc000		/* valid, protected from invalidation */
	ori	%r3, %r3, 0x0500	/* TSIZE 5: 4^5 KB, 1 MB */
	mtspr	MAS1, %r3
	lis	%r3, 0xe000
	ori	%r3, %r3, 0x000a	/* I, G */
	mtspr	MAS2, %r3
	lis	%r3, 0xe000
	ori	%r3, %r3, 0x0005	/* SW, SR */
	mtspr	MAS3, %r3
	li	%r3, 0			/* the high bits of the address */
	mtspr	MAS7, %r3
	isync
	tlbwe
	isync

	/* C expects its zero-initialised data to be zero. */
	li	%r0, 0
	lis	%r3, __bss_start@ha
	addi	%r3, %r3, __bss_start@l
	lis	%r4, __bss_end@ha
	addi	%r4, %r4, __bss_end@l
1:	cmplw	%r3, %r4
	bge	2f
	stw	%r0, 0(%r3)
	addi	%r3, %r3, 4
	b	1b
2:
	lis	%r1, stack_top@ha
	addi	%r1, %r1, stack_top@l
	stwu	%r0, -16(%r1)		/* a null back chain ends the stack */
	bl	main
	/* main ends the emulator; should that fail, stay here. */
3:	b	3b

	/* In .bss, so that the image says what memory it takes. */
	.section .bss
	.balign	16
	.space	16384
stack_top:

	/* The stack need not be executable. */
	.section .note.GNU-stack, "", @progbits
