# SPDX-License-Identifier: MIT
"""The stages that are other programs' checks, counted here: the bench in
small (7), the build's promises (8), the consumers, the release, the layout
of the code and the table of proven builds (9); and stage 11, a stage
program of its own, whose lines and counts are taken as it writes them."""

import os
import subprocess

from checks import E, checked, report
from runner import Short

SRCTOP = E.get("SRCTOP", "")


def tool(name):
    return os.path.join(SRCTOP, "tests", name)


def bench(s):
    """It counts, ours as linear, and as qemu's filter does; and the table
    of docs/performance.md is in the form the bench writes, which the check
    can tell without running it."""
    runs = [("bench", ["--smoke", os.path.join(E["T"], "strnlen_count.ppc"), os.path.join(E["T"], "bench-smoke")]),
            ("bench-doc", ["--doc-form", os.path.join(SRCTOP, "docs", "performance.md")])]
    s.each(lambda r: checked(s, os.path.join(s.log, r[0]), [tool("bench")] + r[1]), runs)
    for name, _ in runs:
        report(s, "bench", os.path.join(s.log, name))


def build(s):
    """Tried on a throwaway copy of the tree; it needs none of the suites,
    and runs beside them."""
    log = os.path.join(s.log, "build")
    checked(s, log, ["env", f"SRCTOP={SRCTOP}", tool("check-build"), os.path.join(E["T"], "build")])
    report(s, "build", log)


def consumers(s):
    """Programs built against the staged install, as its users build them:
    with no C library, as each dialect, on a bare board, by CMake and by
    Meson; and its manual page.  The release and the license: the SPDX line
    of every file; make dist's tarball, the same twice, of the tracked
    files, building without git.  The C and C++ of the tree laid out as
    .clang-format says.  The table of proven builds, one row for each entry
    of its list."""
    T = E["T"]
    runs = [("consumers", "consumers",
             ["sh", "-c", 'exec "$@" 2>"$0"', os.path.join(s.log, "consumers.err"), tool("check-consumers"),
              E["STAGE"], E["STAGE_PREFIX"], E["STAGE_LIBDIR"], E["STAGE_INCLUDEDIR"], E["STAGE_MANDIR"],
              os.path.join(T, "consumers"),
              os.path.join(T, "faulty", "wrong-count-at-length", "lib", "libpelk", "libpelk.a")]),
            ("release", "release", ["env", f"SRCTOP={SRCTOP}", f"OBJTOP={os.path.dirname(T)}", tool("check-release"),
                                    os.path.join(T, "release")]),
            ("format", "", [tool("check-format"), SRCTOP]),
            ("proven-builds", "", [tool("proven-builds-check")])]
    s.each(lambda r: checked(s, os.path.join(s.log, r[0]), r[2]), runs)
    for log, prefix, _ in runs:
        report(s, prefix, os.path.join(s.log, log))


def program(path):
    """A stage that is a program, "PROGRAM COUNTS": it prints its checks'
    lines, and writes "PASSED FAILED" to COUNTS at its end."""
    def stage(s):
        counts = os.path.join(s.tmp, "counts")
        out = os.path.join(s.tmp, "out")
        with open(out, "wb") as f:
            s.pool.call([path, counts], stdout=f, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        with open(out, encoding="utf-8", errors="replace") as f:
            s.lines += f.read().splitlines()
        try:
            with open(counts) as f:
                p, n = (int(x) for x in f.read().split())
        except (OSError, ValueError):
            raise Short(f"{path} wrote no counts, see its lines above")
        s.passed += p
        s.failed += n
    return stage
