# SPDX-License-Identifier: MIT
"""Stage 14: the debugger's view.  The routine stepped one instruction at a
time under qemu-ppc's gdb stub and gdb, in a program linked with the
shipped library, with a GCC, a clang and a GCC -O0 build; what gdb shows at
each instruction, held by tests/debugger/judge to what the source says (the
backtrace to main, the source lines, s, maxlen and len).  Each object made
to lie, in its unwinding or its debugging information, fails the checks
its sed script names, for the reason it names, and no other.  And the
debugging session the documentation shows is replayed, and prints what it
shows.  Each session has a socket of its own: they all run side by side."""

import glob
import os
import re
import shutil
import subprocess
import time

from checks import E, LIMIT, bre, ended, limited, lines, plain_env, report, run, write

GDB = "gdb-multiarch"
# Every call's instructions, all the runs of a program together: a few
# hundred at -O0; a routine that never returns stops here.
STEPS = 5000


def function_lines(path):
    """The function's lines in its source: from its name to its closing
    brace."""
    start = None
    for n, l in enumerate(lines(path), 1):
        if start is None and l.startswith("strnlen("):
            start = n
        if start is not None and l.startswith("}"):
            return f"{start}-{n}"
    return ""


def under(s, name, program, args):
    """PROGRAM under qemu's gdb stub, on a socket of the stage's own (no
    port to share), and gdb on it, into LOG/debugger-NAME.gdb; qemu is
    ended whatever gdb did.  How gdb's run ended."""
    sock = os.path.join(s.tmp, name + ".sock")
    # The pair takes one slot of the pool, from before qemu starts: qemu
    # waits on gdb, working for none, and tests/limited would end a qemu
    # left idle while its gdb waited for a slot of its own.
    with s.pool.free, open(os.path.join(s.log, f"debugger-{name}.qemu"), "wb") as f:
        qemu = s.pool.start(limited(LIMIT, [E["QEMU"], "-g", sock, program]), stdout=f, stderr=subprocess.STDOUT,
                            stdin=subprocess.DEVNULL, env=plain_env())
        try:
            # qemu makes the socket before it runs anything, and waits
            # there; however long a busy machine keeps it from that, it is
            # waited for while it runs, and tests/limited ends it if it
            # stops working.
            while not os.path.exists(sock) and qemu.poll() is None:
                time.sleep(0.05)
            with open(os.path.join(s.log, f"debugger-{name}.gdb"), "wb") as g:
                gdb = s.pool.start(limited(LIMIT, [GDB, "-batch", "-nx", "-iex", "set debuginfod enabled off"] +
                                           args + [program]),
                                   stdout=g, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, env=plain_env())
                rc = s.pool.wait(gdb)
            return ended(128 - rc if rc < 0 else rc, LIMIT)
        finally:
            qemu.terminate()
            s.pool.wait(qemu)


def judged(s, name, program, span):
    """gdb steps each call, the judge reads what it showed."""
    records = os.path.join(s.tmp, name + ".records")
    why = under(s, name, program, ["-x", os.path.join(E["SRCTOP"], "tests", "debugger", "step.py"),
                                   "-ex", f"pelk-step {os.path.join(s.tmp, name + '.sock')} {records} {STEPS}"])
    out = os.path.join(s.log, f"debugger-{name}")
    got = [f"fail debugger-gdb: {why}, see {out}.gdb"] if why else []
    if os.path.exists(records):
        shutil.copy(records, out + ".records")
    why = run(s, LIMIT, out + ".judged", [os.path.join(E["T"], "host", "debugger-judge"), program, records, span])
    got += lines(out + ".judged")
    # It exits 1 when a check fails, and has said so.
    if why and why != "exit 1":
        got.append(f"fail debugger-judge: {why}")
    write(out, got)


def transcript(s):
    """The session the user's documentation shows, wherever it is."""
    SRCTOP = E["SRCTOP"]
    docs = sorted([os.path.join(SRCTOP, "README.md")] + glob.glob(os.path.join(glob.escape(SRCTOP), "docs", "*.md")))
    why = under(s, "transcript", os.path.join(E["T"], "debugger", "shipped.ppc"),
                ["-x", os.path.join(SRCTOP, "tests", "debugger", "replay.py"),
                 "-ex", f"pelk-replay {os.path.join(s.tmp, 'transcript.sock')} {SRCTOP} " + "".join(d + " " for d in docs),
                 "-ex", "kill"])
    out = os.path.join(s.log, "debugger-transcript")
    got = [l for l in lines(out + ".gdb") if re.match(r"(pass|fail) ", l)]
    write(out, got + ([f"fail transcript-gdb: {why}, see {out}.gdb"] if why else []))


def stage(s):
    D = os.path.join(E["T"], "debugger")
    span = function_lines(E["PROVE_ROUTINE"])
    builds = ["shipped", "gcc", "clang", "gcc-O0"]
    fixtures = sorted(glob.glob(os.path.join(glob.escape(E["SRCTOP"]), "tests", "debugger", "*.sed")))
    names = [os.path.basename(f)[:-len(".sed")] for f in fixtures]
    jobs = [(b, os.path.join(D, b + ".ppc")) for b in builds] + \
        [(n, os.path.join(D, "fixtures", n + ".ppc")) for n in names] + [None]
    s.each(lambda j: transcript(s) if j is None else judged(s, j[0], j[1], span), jobs)
    for b in builds:
        report(s, f"debugger {b}", os.path.join(s.log, f"debugger-{b}"))
    # Each fixture fails the checks of its "# fails: CHECK: PATTERN" lines,
    # for the reason PATTERN matches, and passes the others.
    for f, name in zip(fixtures, names):
        want_lines = [l[len("# fails: "):] for l in lines(f) if l.startswith("# fails: ")]
        out = os.path.join(s.log, f"debugger-{name}")
        got_lines = lines(out)
        got = " ".join(sorted(m.group(1) for l in got_lines for m in [re.match(r"fail ([^:]*):", l)] if m))
        want = " ".join(sorted(l.split(":")[0] for l in want_lines))
        why = "" if got == want else f"fails '{got}', not '{want}' alone"
        for line in want_lines:
            check, _, pattern = line.partition(": ")
            if not any(re.match(f"fail {bre(check)}: .*{bre(pattern)}", l) for l in got_lines):
                why = why or f"{check} fails, but not for '{pattern}'"
        if not why and want:
            first = next(l for l in got_lines if l.startswith("fail"))
            s.say(True, f"debugger {name}: fails {want} alone ({first.split(':', 1)[1]})")
        else:
            s.say(False, f"debugger {name}: {why or 'no # fails: line'}", f"see {out}")
    report(s, "debugger", os.path.join(s.log, "debugger-transcript"))
