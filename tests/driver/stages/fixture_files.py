# SPDX-License-Identifier: MIT
"""Stage 0: the faulty fixtures.  Each rejects file reads, docs/fixtures.md
is the table they make, and tests/refresh-fixtures carries a change of the
routine into their patches."""

import os
import shutil
import subprocess

from checks import E, FIXTURES, LIMIT, lines, run

ROUTINE = "common/lib/libc/string/strnlen.cpp"
COMMENT = "comment of the routine's own"


def stage(s):
    SRCTOP, log, tmp = E["SRCTOP"], s.log, s.tmp
    # What each faulty build must be rejected by: a rejects file that does
    # not read fails here, rather than leave its checks out unseen.
    for line in FIXTURES.lint():
        s.say(False, "fixtures", line)
    # docs/fixtures.md is what the fixtures say of themselves, not a copy
    # kept beside them.
    doc = lines(os.path.join(SRCTOP, "docs", "fixtures.md"))
    head = next((i for i, l in enumerate(doc) if l.startswith("| fixture |")), len(doc))
    with open(os.path.join(SRCTOP, "docs", "fixtures.md"), encoding="utf-8") as f:
        kept = f.read()
    if kept == "".join(l + "\n" for l in doc[:head] + FIXTURES.table()):
        s.say(True, "fixtures: docs/fixtures.md is the table the fixtures make")
    else:
        s.say(False, "fixtures: docs/fixtures.md is not the table the fixtures make",
              "run: tests/driver/fixtures.py tests/faulty table, and put it under the heading of docs/fixtures.md")

    # The fixtures follow the routine: in a copy of the tree's fixtures and
    # sources with a history of its own, a comment line added to the
    # routine is carried into every patch, each of which then applies
    # exactly and makes the same fault, the comment aside; a change to a
    # line that faults change too is left to a hand, and named.
    repo = os.path.join(tmp, "refresh")
    os.makedirs(os.path.join(repo, "tests"))
    shutil.copytree(os.path.join(SRCTOP, "tests", "faulty"), os.path.join(repo, "tests", "faulty"), symlinks=True)
    for f in ("refresh-fixtures", "strnlen_callers.c"):
        shutil.copy2(os.path.join(SRCTOP, "tests", f), os.path.join(repo, "tests"))
    os.makedirs(os.path.dirname(os.path.join(repo, ROUTINE)))
    shutil.copy2(os.path.join(SRCTOP, ROUTINE), os.path.join(repo, ROUTINE))
    setup = os.path.join(log, "refresh-setup")
    git = ["git", "-c", "user.name=t", "-c", "user.email=t@t"]

    def sh(cmds, mode):
        with open(setup, mode) as f:
            for c in cmds:
                if s.pool.call(c, cwd=repo, stdout=f, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL):
                    return

    def edit(fn):
        p = os.path.join(repo, ROUTINE)
        with open(p, encoding="utf-8") as f:
            text = f.read().split("\n")
        with open(p, "w", encoding="utf-8") as f:
            f.write("\n".join(fn(text)))

    def comment(text):
        for i, l in enumerate(text[:-1]):
            if l == "\tsize_t len;" and text[i + 1] == "":
                return text[:i + 2] + [f"\t/* a {COMMENT} */"] + text[i + 2:]
        return text

    sh([["git", "init", "-q"], ["git", "add", "-A"], git + ["commit", "-qm", "before"]], "w")
    edit(comment)
    sh([git + ["commit", "-qam", "after"]], "a")
    if not any(COMMENT in l for l in lines(os.path.join(repo, ROUTINE))):
        s.say(False, "fixtures: refresh setup", f"see {setup}")
    patches = sorted(n for n in os.listdir(os.path.join(SRCTOP, "tests", "faulty"))
                     if os.path.exists(os.path.join(SRCTOP, "tests", "faulty", n, "strnlen.patch")))

    def faulty_of(args):
        """The routine DIR holds, with PATCH applied; None when it does not
        apply exactly."""
        d, patch, where = args
        apply = os.path.join(tmp, "apply-" + where)
        shutil.rmtree(apply, ignore_errors=True)
        os.makedirs(apply)
        shutil.copy2(os.path.join(d, ROUTINE), os.path.join(apply, "strnlen.cpp"))
        with open(patch, "rb") as p:
            if s.pool.call(["patch", "-s", "-F0", "-r", "-", "-p1", "-d", apply], stdin=p,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL):
                return None
        with open(os.path.join(apply, "strnlen.cpp"), encoding="utf-8") as f:
            return f.read()

    def patch(d, n):
        return os.path.join(d, "tests", "faulty", n, "strnlen.patch")
    moved = sum(1 for r in s.each(faulty_of, [(repo, patch(SRCTOP, n), n) for n in patches]) if r is None)
    why = run(s, LIMIT, os.path.join(log, "refresh-comment"), [os.path.join(repo, "tests", "refresh-fixtures")])
    before = s.each(faulty_of, [(SRCTOP, patch(SRCTOP, n), n) for n in patches])
    after = s.each(faulty_of, [(repo, patch(repo, n), n) for n in patches])
    wrong = [n for n, b, a in zip(patches, before, after)
             if a is None or b != "".join(l for l in a.splitlines(True) if COMMENT not in l)]
    if moved > 0 and not wrong and not any("needs a hand" in l for l in lines(os.path.join(log, "refresh-comment"))):
        s.say(True, f"fixtures: refresh-fixtures carries a comment into the {moved} patches it moved, each the same fault")
    else:
        s.say(False, f"fixtures: refresh-fixtures with a comment added (moved {moved})",
              f"wrong: {' '.join(wrong) or 'none'}; see {os.path.join(log, 'refresh-comment')}")

    # A fault on the line the routine changes cannot be merged: it is
    # named, and left as it was.
    sh([["git", "checkout", "-q", "."]], "a")
    edit(lambda text: [l.replace("if (s[len] == '\\0')", "if (s[len] == 0)", 1) for l in text])
    sh([git + ["commit", "-qam", "loop"]], "a")
    kept = open(patch(repo, "stops-at-space"), "rb").read()
    out = os.path.join(log, "refresh-loop")
    why = run(s, LIMIT, out, [os.path.join(repo, "tests", "refresh-fixtures")])
    if why == "exit 1" and any(l.startswith("refresh-fixtures: these need a hand:") and " stops-at-space" in l
                               for l in lines(out)) and open(patch(repo, "stops-at-space"), "rb").read() == kept:
        s.say(True, "fixtures: refresh-fixtures names a patch whose lines the routine changed, and leaves it")
    else:
        s.say(False, f"fixtures: refresh-fixtures with the loop's test changed: {why or 'exit 0'}", f"see {out}")
