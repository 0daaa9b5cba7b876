/* SPDX-License-Identifier: MIT */
/*
 * The image: code, then data and stack, at 1 MB, inside the 64 MB of RAM
 * that qemu maps one to one before it enters the image.
 */
ENTRY(_start)

/* Code apart from data, so that no segment is writable and executable. */
PHDRS
{
	text PT_LOAD FLAGS(5);
	data PT_LOAD FLAGS(6);
}

SECTIONS
{
	. = 0x00100000;
	.text : { KEEP(*(.text.start)) *(.text .text.*) } :text
	.rodata : { *(.rodata .rodata.*) } :text
	. = ALIGN(4096);
	.data : { *(.data .data.* .sdata .sdata.*) } :data
	.bss : ALIGN(4) {
		__bss_start = .;
		*(.sbss .sbss.* .bss .bss.* COMMON)
		. = ALIGN(4);
		__bss_end = .;
	}
	/DISCARD/ : { *(.eh_frame) *(.comment) *(.note.*) }
}
