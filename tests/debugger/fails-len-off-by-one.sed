# SPDX-License-Identifier: MIT
# len is said to be 1, not 0, from the entry to the loop.
# fails: debugger-len: len is [0-9]*, want [0-9]
/^\.LLST2:/,/^\t\.byte\t0$/s/^\t\.byte\t0x30$/\t.byte\t0x31/
