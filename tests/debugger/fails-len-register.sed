# SPDX-License-Identifier: MIT
# len's location names r10, the byte loaded, where the loop keeps it in r9.
# fails: debugger-len: len is [0-9]*, want [0-9]
/^\.LLST2:/,/^\t\.byte\t0$/s/^\t\.byte\t0x59$/\t.byte\t0x5a/
