# SPDX-License-Identifier: MIT
"""Stage 6: reproducible.  The same tree built elsewhere gives the same
archive, unproven, which changes no byte of it."""

import filecmp
import os
import shutil

from checks import E, LIMIT, archive, run, write


def stage(s):
    tree, elsewhere = os.path.join(s.tmp, "tree"), os.path.join(s.tmp, "elsewhere")
    for part in ("Makefile", "mk", "sys", "common", "lib", "tools"):
        src = os.path.join(E["SRCTOP"], part)
        if os.path.isdir(src):
            shutil.copytree(src, os.path.join(tree, part), symlinks=True)
        else:
            os.makedirs(tree, exist_ok=True)
            shutil.copy2(src, tree)
    log = os.path.join(s.log, "rebuild")
    built = os.path.join(elsewhere, "lib", "libpelk", "libpelk.a")
    why = run(s, LIMIT, log, ["make", "-s", "-C", os.path.join(tree, "lib", "libpelk"), f"OBJTOP={elsewhere}",
                             "PROVE=no"])
    if not why and os.path.exists(built) and filecmp.cmp(os.path.join(E["LIB"], "libpelk.a"), built, shallow=False):
        s.say(True, "reproducible: a build in another directory is byte-identical")
    else:
        s.say(False, "reproducible: a build in another directory differs", f"see {log}")
    log = os.path.join(s.log, "object-elsewhere")
    write(log, archive(s, built, os.path.join(s.tmp, "other"), [s.tmp]))
    with open(log) as f:
        if "pass no-build-directories\n" in f.readlines():
            s.say(True, "reproducible: that build names none of its directories")
        else:
            s.say(False, "reproducible: that build names its directories", f"see {log}")
