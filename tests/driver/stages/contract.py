# SPDX-License-Identifier: MIT
"""Stage 4: the contract of the shipped archive and object."""

import os
import re
import time

from checks import E, LIMIT, archive, bre, checked, lines, proven_by_stage_11, report, write

# Its leave to a stack frame: the stores and word loads that the prover saw
# reach the frame of a routine it proved pass, and nothing else does, not
# a store that no path runs, nor anything of a frame whose proof fails.
# And what only check-object reads: a relocation of the code named by its
# section, a system call by capstone's mnemonic (no form of the prover is
# sc), a subprogram named otherwise than strnlen by what it is named.
# Each case is an object written by hand and a line its checks must hold,
# as a pattern.
CASES = [
    ("frame-gcc-O0", "pass byte-loads-only"),
    ("frame-gcc-O0", "pass no-stores"),
    ("frame-clang-O0", "pass no-stores"),
    ("frame-dead-store", "fail byte-loads-only: [0-9a-f]*: lwz;[ ]"),
    ("frame-dead-store", "fail no-stores: [0-9a-f]*: stb;[ ]"),
    ("fails-frame-store-caller", "fail byte-loads-only: .*lwz; .*"),
    ("fails-frame-store-caller", "fail no-stores: 0: stwu; .*"),
    ("fails-no-code-relocations", "fail no-code-relocations: \\.rela\\.text[ ]"),
    ("fails-no-calls-sc", "fail no-calls: 8: sc;[ ]"),
    ("debug-misnamed", "fail debug-names-strnlen-s-maxlen-len: no subprogram strnlen"),
]


def stage(s):
    began = time.time()
    T, SRCTOP = E["T"], E["SRCTOP"]
    log = os.path.join(s.log, "object")
    names = list(dict.fromkeys(n for n, _ in CASES))
    out = {n: os.path.join(s.log, f"object-{n}") for n in names}

    def job(n):
        if n is None:
            write(log, archive(s, os.path.join(E["LIB"], "libpelk.a"), os.path.join(s.tmp, "shipped"),
                               [SRCTOP, E["LIB"], os.path.dirname(T)]))
        else:
            # Stage 11 proves each of them too, as the prover is given them
            # by default, and keeps its records beside the object; those
            # proven for a named processor or with options of their own are
            # proven here.
            obj = os.path.join(T, "objects", n + ".o")
            own = [l for l in lines(os.path.join(SRCTOP, "tests", "objects", n + ".S"))
                   if l.startswith(("# cpu:", "# prove-with:"))]
            proof = [] if own else proven_by_stage_11(s, os.path.join(T, "objects", n + ".records"), obj, began)
            checked(s, out[n], [os.path.join(SRCTOP, "tests", "check-object")] + proof + [obj])
    s.each(job, [None] + names)
    report(s, "object", log)
    for n, want in CASES:
        got = lines(out[n])
        if any(re.fullmatch(bre(want), l) for l in got):
            s.say(True, f"object: {n}: {want}")
        else:
            check = re.escape(want.split()[1].rstrip(":"))
            first = next((l for l in got if re.match(rf"fail run|[a-z]* {check}(:|$)", l)), "")
            s.say(False, f"object: {n}: {want}", f"{first}, see {out[n]}")
