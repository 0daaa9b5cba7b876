# SPDX-License-Identifier: MIT
# The return address is said to be saved at CFA + 4, in the caller's frame,
# where the routine, which keeps it in LR throughout, saved nothing.
# fails: debugger-backtrace: gdb unwinds to strnlen,?, not strnlen,main
/^\t\.cfi_startproc$/a\	.cfi_offset 65, 4
