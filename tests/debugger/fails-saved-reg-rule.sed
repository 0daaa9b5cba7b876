# SPDX-License-Identifier: MIT
# r31, saved in the frame and then moved, has no rule after its save: the
# caller's r31 is taken to be the frame's own.
# flags: -O0
# fails: debugger-backtrace: main's frame has r14-r31 .*, not the caller's
/^\t\.cfi_offset 31, -4$/d
