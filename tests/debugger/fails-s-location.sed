# SPDX-License-Identifier: MIT
# s, once copied to r8, is said to be r8 + r9: s + len.
# fails: debugger-s: s is 0x[0-9a-f]*, want 0x
/^\.LLST0:/,/^\t\.byte\t0$/{/^\t\.uleb128 0x1$/{N;s/^\t\.uleb128 0x1\n\t\.byte\t0x58$/\t.uleb128\t0x6\n\t.byte\t0x78,0,0x79,0,0x22,0x9f/;}
}
