# SPDX-License-Identifier: MIT
# len is said to be 1, not 0, from the entry to the loop.
# fails: debugger-len
/^\.LLST2:/,/^\t\.byte\t0$/s/^\t\.byte\t0x30$/\t.byte\t0x31/
