# SPDX-License-Identifier: MIT
"""Stage 12: the proof of the routine's source, for both word sizes, and of
faulty routines and callers, each the routine or the callers with one
patch: each must be refused, or fail the goals, that its "proof" and
"proof-once" lines name.  Some go wrong at one length only, and every test
passes them (stage 5); faulty contracts, on the routine's code, must fail
their callers' goals and the contract as documented.

The solvers run at the lowest priority, so that they take only the time
the others leave; their limits are counted in their own units of work, so
a starved solver is slow, never wrong.  Solvers spin on a goal they cannot
prove until their work is spent, so the routine's own proof runs first,
whole, whatever the environment says, and not beside the faulty ones.  Each
faulty one proves only the functions, and of them the properties, of the
goals it must fail (PROVE_GOALS, read by tests/prove-source), for the word
sizes its lines name (PROVE_BITS).  One that "keeps-contract" must carry
the routine's annotations exactly; a patch to the callers is proved with
the routine."""

import os

from checks import E, FIXTURES, checked, rejected, report


def stage(s):
    T, log, fx = E["T"], s.log, FIXTURES
    prove = os.path.join(E["SRCTOP"], "tests", "prove-source")
    routine = E["PROVE_ROUTINE"]
    env = {k: v for k, v in os.environ.items() if k not in ("PROVE_GOALS", "PROVE_BITS")}
    checked(s, os.path.join(log, "proof-strnlen"),
            ["nice", "-n", "19", prove, os.path.join(T, "proof", "strnlen"), os.path.join(log, "proof-strnlen"), routine],
            env)
    names = fx.names("proof", "proof-32", "proof-once")

    def faulty(f):
        src, ref, callers = os.path.join(T, "faulty", f, "src", "strnlen.cpp"), [], E["PROVE_CALLERS"]
        if fx.has(f, "keeps-contract"):
            ref = [routine]
        if os.path.exists(os.path.join(E["FIXTURE_DIR"], f, "strnlen_callers.patch")):
            src, ref, callers = routine, [], os.path.join(T, "faulty", f, "src", "strnlen_callers.c")
        # The flags a user adds, as tests/Makefile adds EXTRA_CXXFLAGS.
        flags = "".join(l + " " for l in fx.lines(f, "proof-flags"))
        # No line reads the 64-bit proof of one that fails with 32 bits only.
        bits = "32" if fx.lines(f, "proof-32") and not fx.lines(f, "proof") else ""
        e = dict(env, PROVE_GOALS="".join(l + " " for l in fx.lines(f, "proof") + fx.lines(f, "proof-32")),
                 PROVE_BITS=bits,
                 PROVE_CALLERS=callers, PROVE_CXXFLAGS=E["PROVE_CXXFLAGS"] + " " + flags,
                 PROVE_CFLAGS=E["PROVE_CFLAGS"] + " " + flags)
        checked(s, os.path.join(log, f"proof-{f}"),
                ["nice", "-n", "19", prove, os.path.join(T, "proof", f), os.path.join(log, f"proof-{f}"), src] + ref, e)
    s.each(faulty, names)
    report(s, "proof", os.path.join(log, "proof-strnlen"))
    for f in names:
        out = os.path.join(log, f"proof-{f}")
        for goal in fx.words(f, "proof"):
            rejected(s, f, out, [f"32-bit {goal}", f"64-bit {goal}"])
        for goal in fx.words(f, "proof-32"):
            rejected(s, f, out, [f"32-bit {goal}"])
        rejected(s, f, out, fx.words(f, "proof-once"))
