# SPDX-License-Identifier: MIT
# The CFA is r1 + 16 from the first instruction, where the routine makes no
# frame and the caller's r1 is r1 itself.
# fails: debugger-backtrace: main's frame has r1 [0-9a-f]*, not the caller's
/^\t\.cfi_startproc$/a\	.cfi_def_cfa_offset 16
