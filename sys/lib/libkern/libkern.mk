# SPDX-License-Identifier: MIT
# The shared string routines that the kernel support library takes, and the
# directory they live in.  Library builds reach them only through this list.
LIBKERN_STRING_DIR = $(SRCTOP)/common/lib/libc/string
LIBKERN_STRING     = strnlen
