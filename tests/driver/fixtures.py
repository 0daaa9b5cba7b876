#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The faulty fixtures' reader.  A fixture is a directory of DIR, a faulty
build that the checks must reject, and its file "rejects" says by what: one
line a check, its first word the stage that runs it, as tests/Makefile
builds for it and the driver's stages run it.  Lines that start with # are
comments.
  object CHECK...         check-object fails each CHECK
  target WHY: WHAT        the target tests fail, a check of the run with WHY
  host WHY: WHAT          the host tests, under the sanitizers, the same
  hangs                   its target tests are stopped after a few seconds
  trace CHECK...          load-trace fails each CHECK in the Traced tests
  passes target|host      every test of that suite passes it
  bench-smoke CHECK...    the bench in small fails each CHECK
  bench LINE: WHAT        the bench stops, after a line that starts LINE
  prover PROPERTY...      prove-object refuses it, each PROPERTY failing
  prover-refuses TEXT: WHAT  prove-object will not read it, and says TEXT
  proven                  prove-object proves it, as correct code
  proven-code PROPERTY... prove-object proves its code, or fails no
                          property but these, of what its debugging
                          information says (one compiler's may lie, another's
                          not)
  replay                  a counterexample of the prover fails on the target
  proof GOAL...           prove-source fails each GOAL for both word sizes
  proof-32 GOAL...        prove-source fails each GOAL for the target's
                          32-bit size_t, where the host's 64-bit one would
                          hold; with no proof line, only the 32-bit one is
                          proved
  proof-once CHECK...     prove-source fails each CHECK, of no word size
  proof-flags FLAG...     prove-source reads it with FLAGs after the
                          build's own, as EXTRA_CXXFLAGS gives them
  keeps-contract          its annotations must be the routine's own
How it is made is beside it: the routine with faulty/NAME/strnlen.patch,
the proof's callers with faulty/NAME/strnlen_callers.patch, or else as the
comments of its rejects file say (a setting, or prove-object --patch).

From the shell (tests/Makefile, stage 11):
  fixtures.py DIR names STAGE...    the fixtures with a line for any STAGE
  fixtures.py DIR stages            NAME/STAGE for each STAGE that NAME has a
                                    line for (tests/Makefile reads them all
                                    at once)
  fixtures.py DIR lines NAME STAGE  the rest of each of NAME's STAGE lines
  fixtures.py DIR lint              a line for each fixture or line that reads wrong
  fixtures.py DIR table             every fixture's checks, as a Markdown table
"""

import glob
import os
import re
import sys

# What each stage's lines take after the stage's word.
CHECKS = ("object", "trace", "bench-smoke", "prover", "proven-code", "proof", "proof-32", "proof-once")
REASONS = ("target", "host", "bench", "prover-refuses")
BARE = ("hangs", "proven", "replay", "keeps-contract")


class Fixtures:
    def __init__(self, top):
        self.top = top
        self.dirs = sorted(glob.glob(os.path.join(glob.escape(top), "*", "")))

    def rejects(self, name):
        """NAME's rejects lines, comments and blank lines left out."""
        with open(os.path.join(self.top, name, "rejects"), encoding="utf-8") as f:
            return [l.rstrip("\n") for l in f if l.split() and not l.startswith("#")]

    def names(self, *stages):
        out = []
        for d in self.dirs:
            n = os.path.basename(d[:-1])
            try:
                if any(l.split()[0] in stages for l in self.rejects(n)):
                    out.append(n)
            except OSError:
                pass
        return out

    def stages(self):
        """NAME/STAGE, for each fixture and each stage it has a line for."""
        out = []
        for d in self.dirs:
            n = os.path.basename(d[:-1])
            try:
                out += [f"{n}/{st}" for st in dict.fromkeys(l.split()[0] for l in self.rejects(n))]
            except OSError:
                pass
        return out

    def lines(self, name, stage):
        return [re.sub(r"^[ \t]*[^ \t]+[ \t]*", "", l) for l in self.rejects(name) if l.split()[0] == stage]

    def words(self, name, stage):
        """The words of NAME's STAGE lines, as one list."""
        return [w for l in self.lines(name, stage) for w in l.split()]

    def has(self, name, stage):
        return bool(self.lines(name, stage))

    def lint(self):
        out = []
        for d in self.dirs:
            path = os.path.join(d, "rejects")
            if not os.path.isfile(path) or os.path.getsize(path) == 0:
                out.append(f"{d[:-1]}: no file rejects, or an empty one")
        for path in sorted(glob.glob(os.path.join(glob.escape(self.top), "*", "rejects"))):
            checks = 0
            with open(path, encoding="utf-8") as f:
                for n, line in enumerate(f, 1):
                    line = line.rstrip("\n")
                    w = line.split()
                    if line.startswith("#") or not w:
                        continue
                    checks += 1
                    bad = None
                    if w[0] in CHECKS:
                        bad = "names no check" if len(w) < 2 else None
                    elif w[0] == "proof-flags":
                        checks -= 1
                        bad = "names no flag" if len(w) < 2 else None
                    elif w[0] in REASONS:
                        bad = None if re.search(r": .", line) else "wants WHY: WHAT"
                    elif w[0] in BARE:
                        bad = "takes nothing" if len(w) > 1 else None
                    elif w[0] == "passes":
                        bad = None if len(w) == 2 and w[1] in ("target", "host") else "wants target or host"
                    else:
                        bad = "no such stage"
                    if bad:
                        out.append(f"{path}:{n}: {bad}: {line}")
            if not checks and os.path.getsize(path):
                out.append(f"{path}: no check")
        return out

    def table(self):
        """What is wrong with each, from the comment that heads its patch
        (or, for one made otherwise, its rejects file), and every check on
        it."""
        out = ["| fixture | what it is | rejected by |", "| --- | --- | --- |"]
        for d in self.dirs:
            n = os.path.basename(d[:-1])
            text = []
            for p in sorted(glob.glob(os.path.join(glob.escape(d), "strnlen*.patch"))) + [os.path.join(d, "rejects")]:
                try:
                    with open(p, encoding="utf-8") as f:
                        text += f.read().splitlines()
                except OSError:
                    pass
            why = []
            for line in text:
                if line.startswith("# SPDX-License-Identifier"):
                    continue
                if line.startswith("#"):
                    why.append(re.sub(r"^# ?", "", line))
                elif why:
                    break
            why = re.sub(r"^Faulty on purpose, for the [a-z]+: ", "", " ".join(why))
            try:
                checks = "; ".join(self.rejects(n))
            except OSError:
                checks = ""
            row = f"| {n} | {why} | {checks} |".replace("`", "\\`").replace("|", "\\|")
            row = re.sub(r"^\\\|", "|", row)
            row = re.sub(r" \\\| ", " | ", row)
            out.append(re.sub(r" \\\|$", " |", row))
        return out


def main(argv):
    if len(argv) < 3:
        print("usage: fixtures.py DIR names|lines|lint|table ...", file=sys.stderr)
        return 2
    fx, what, rest = Fixtures(argv[1]), argv[2], argv[3:]
    if what == "names":
        out = fx.names(*rest)
    elif what == "stages" and not rest:
        out = fx.stages()
    elif what == "lines" and len(rest) == 2:
        out = fx.lines(*rest)
    elif what == "lint":
        out = fx.lint()
    elif what == "table":
        out = fx.table()
    else:
        print(f"fixtures.py: no command {what}", file=sys.stderr)
        return 2
    for line in out:
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
