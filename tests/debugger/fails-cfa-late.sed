# SPDX-License-Identifier: MIT
# The CFA moves with r1 one instruction after the stwu that made the frame.
# flags: -O0
# fails: debugger-backtrace: main's frame has r1 [0-9a-f]*, not the caller's
/^\t\.cfi_def_cfa_offset 48$/d
/^\tstw 31,44(1)$/a\	.cfi_def_cfa_offset 48
