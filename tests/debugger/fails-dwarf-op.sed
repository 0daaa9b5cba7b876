# SPDX-License-Identifier: MIT
# len's location before the loop opens with an operation DWARF does not
# define (0xff, the last of the vendors' range), where it pushed 0.
# fails: debugger-len: gdb cannot print len
/^\.LLST2:/,/^\t\.byte\t0$/s/^\t\.byte\t0x30$/\t.byte\t0xff/
