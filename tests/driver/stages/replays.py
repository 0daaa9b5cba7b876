# SPDX-License-Identifier: MIT
"""Stage 10: the prover's programs on the target.  The instruction runner
gives back exactly what an instruction leaves, with every register through
the CPU; a counterexample replayed fails on the faulty build it came from,
as it should, and passes on the shipped library."""

import fnmatch
import os
import subprocess

from checks import E, LIMIT, checked, replay, report, run


def stage(s):
    T, log = E["T"], s.log
    cases = os.path.join(log, "semantics.in")
    with open(cases, "wb") as f:
        s.pool.call([os.path.join(T, "host", "semantics-check"), "cases"], stdout=f, stdin=subprocess.DEVNULL)
    # At page offset 0x447 (4095 - 3000) the terminator of a3000 is the last
    # byte of its page.  The digit 6, 6 Mi times over, is 3 MiB of 0x66.
    a3000, a2023 = os.path.join(s.tmp, "a3000.hex"), "61" * 2023 + "00"
    with open(a3000, "w") as f:
        f.write("61" * 3000 + "00\n")
    mib3 = os.path.join(s.tmp, "3mib.hex")
    with open(mib3, "w") as f:
        f.write("6" * (6 << 20))
    faulty = os.path.join(T, "faulty")
    # NAME, replay's exit and a pattern of its line, the build, OFFSET MAXLEN HEX.
    replays = [
        ("3000 bytes to a page end, shipped", 0, "returned 3000, as it should", T, "0x447", "4000", "@" + a3000),
        ("3000 bytes to a page end, stray-read-at-length faults", 1, "faulted reading 0x* (s + 3001)",
         os.path.join(faulty, "stray-read-at-length"), "0x447", "4000", "@" + a3000),
        ("2023 bytes, shipped", 0, "returned 2023, as it should", T, "0x10", "4000", a2023),
        ("2023 bytes, wrong-count-at-length miscounts", 1, "returned 2022, want 2023",
         os.path.join(faulty, "wrong-count-at-length"), "0x10", "4000", a2023),
        ("bound at a page end, shipped", 0, "returned 5, as it should", T, "0xffb", "5", "6162636465"),
        ("bound at a page end, bound-after-read faults", 1, "faulted reading 0x* (s + 5)",
         os.path.join(faulty, "bound-after-read"), "0xffb", "5", "6162636465"),
        ("3 MiB from a file, shipped", 0, "returned 3145728, as it should", T, "0", "3145728", "@" + mib3),
        ("bytes that stop short are refused", 2, "replay: the bytes end before a zero byte*", T, "0x10", "4", "616161"),
    ]

    def semantics():
        out, err = os.path.join(log, "semantics.out"), os.path.join(log, "semantics.err")
        why = run(s, LIMIT, out, ["sh", "-c", 'exec "$0" "$1" 2>"$2"', E["QEMU"], E["RUNNER"], err],
                  stdin=open(cases, "rb"))
        checked(s, os.path.join(log, "semantics"), [os.path.join(T, "host", "semantics-check"), "verify", out])
        if why:
            with open(os.path.join(log, "semantics"), "a") as f:
                f.write(f"fail runner: {why}, see {err}\n")

    def job(r):
        if r is None:
            return semantics()
        return replay(s, os.path.join(r[3], "replay.ppc"), list(r[4:]))
    got = s.each(job, [None] + replays)
    report(s, "semantics-runner", os.path.join(log, "semantics"))
    for (name, want_rc, want, *_), (rc, line) in zip(replays, got[1:]):
        if rc == want_rc and fnmatch.fnmatchcase(line, want):
            s.say(True, f"replay: {name}")
        else:
            s.say(False, f"replay: {name}", f"exit {rc}: {line}")
