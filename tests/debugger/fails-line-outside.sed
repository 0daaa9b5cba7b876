# SPDX-License-Identifier: MIT
# The return's row names line 20, in the comment above the function.
# fails: debugger-lines: gdb shows line 20, outside
s/^\t\.loc 1 59 2 is_stmt 1 view \.LVU13$/\t.loc 1 20 2 is_stmt 1 view .LVU13/
