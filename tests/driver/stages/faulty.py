# SPDX-License-Identifier: MIT
"""Stage 5: each faulty object is rejected, by the checks that are there to
catch it (its "object" lines); together they make every check of stage 4
fail once.  Faulty routines fail the behaviour tests and the load trace,
the harness fails a run that dies or leaves tests out, a hostile
environment changes no suite, and the bench stops on faulty counts.  Faulty
routines that go wrong at one length only pass every test, as their
"passes" lines say (stage 12 proves them wrong).

Every run is independent of the others: they all run first, side by side,
and are judged after, in order."""

import os
import re
import subprocess
import time

from checks import (E, FIXTURES, HANG_LIMIT, LIMIT, archive, bre, checked, faulty, lines, proven_by_stage_11,
                    rejected, run, suite, trace, write)


def same(a, b):
    try:
        with open(a, "rb") as x, open(b, "rb") as y:
            return x.read() == y.read()
    except OSError:
        return False


def stage(s):
    began = time.time()
    T, SRCTOP, log = E["T"], E["SRCTOP"], s.log
    fx = FIXTURES
    check_object = os.path.join(SRCTOP, "tests", "check-object")
    objects = os.path.join(T, "objects")
    rejects = [(f, faulty(f), fx.words(f, "object")) for f in fx.names("object")] + [
        ("unique-alias", os.path.join(T, "faulty", "unique-alias", "strnlen.o"),
         ["exports-only-pelkns_strnlen", "no-plain-strnlen"]),
        ("no-gnu-stack", os.path.join(T, "faulty", "no-gnu-stack", "strnlen.o"), ["note-gnu-stack"]),
        # Shapes that only a mangled or hand-written object has, which the
        # prover refuses by the same rules (tests/objects/shape-*.S).
        ("stack-executable", os.path.join(objects, "shape-stack-executable.o"), ["note-gnu-stack"]),
        ("writable-code", os.path.join(objects, "shape-writable-section.o"), ["code-section"]),
        ("truncated", os.path.join(objects, "malformed-truncated.o"), ["well-formed"]),
        ("first-global-late", os.path.join(objects, "shape-first-global-late.o"), ["symtab-first-global"]),
        ("first-global-early", os.path.join(objects, "shape-first-global-early.o"), ["symtab-first-global"]),
        # The host's copy: built natively, without the path maps.
        ("host-object", os.path.join(T, "host", "strnlen.o"),
         ["elf-ppc32-be-rel", "debug-paths-usr-src-usr-obj", "no-build-directories"]),
    ]

    def target_suite(f):
        return [E["QEMU"], os.path.join(T, "faulty", f, "strnlen_test.ppc")]

    def host_suite(f):
        return [os.path.join(T, "host", "faulty", f, "strnlen_test")]

    suites = {"target": target_suite, "host": host_suite}
    # A routine that "hangs" is given HANG_LIMIT: the harness fails a run
    # that never ends.
    failing_runs = [(f, where, HANG_LIMIT if fx.has(f, "hangs") else LIMIT)
                    for where in ("target", "host") for f in fx.names(where)]
    passing_runs = [(f, where, LIMIT) for f in fx.names("passes") for where in fx.lines(f, "passes")]
    target = os.path.join(T, "strnlen_test.ppc")
    bench = os.path.join(SRCTOP, "tests", "bench")
    hostile = {}

    def hostile_env():
        # Under a Turkish locale, [A-Z] may leave out I, and with it
        # GTEST_FILTER.
        turkish = os.path.join(s.tmp, "locale")
        os.makedirs(turkish)
        with open(os.path.join(log, "locale"), "wb") as f:
            rc = s.pool.call(["localedef", "-i", "tr_TR", "-f", "UTF-8", os.path.join(turkish, "tr_TR.UTF-8")],
                             stdout=f, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        env = dict(os.environ)
        if rc == 0:
            env.update(LOCPATH=turkish, LC_ALL="tr_TR.UTF-8")
        else:
            hostile["no-locale"] = True
        env.update(GTEST_FILTER="Strnlen.NullWithBound0", GTEST_ALSO_RUN_DISABLED_TESTS="1",
                   GTEST_TOTAL_SHARDS="7", GTEST_SHARD_INDEX="6", GTEST_REPEAT="2", GTEST_SHUFFLE="1",
                   GTEST_FAIL_FAST="1", GTEST_BRIEF="1", GTEST_FLAGFILE="/nonexistent",
                   TESTBRIDGE_TEST_ONLY="Strnlen.NullWithBound0", QEMU_SET_ENV="GTEST_FILTER=-*",
                   QEMU_STRACE="1", ASAN_OPTIONS="halt_on_error=1:handle_segv=1")
        return env

    proven = set(fx.names("prover"))
    jobs = [("rejects", r) for r in rejects] + [("second-member", None)]
    jobs += [("suite", r) for r in failing_runs + passing_runs]
    jobs += [("trace", f) for f in fx.names("trace")]
    jobs += [("harness", None), ("hostile", None)]
    jobs += [("bench-smoke", f) for f in fx.names("bench-smoke")] + [("bench", f) for f in fx.names("bench")]
    why_bench = {}

    def job(j):
        kind, a = j
        if kind == "rejects":
            # Stage 11 proves the fixtures its "prover" lines name, as the
            # prover is given them by default.
            proof = proven_by_stage_11(s, os.path.join(log, f"prove-{a[0]}.records"), a[1], began) \
                if a[0] in proven else []
            checked(s, os.path.join(log, f"faulty-{a[0]}"), [check_object] + proof + [a[1], SRCTOP])
        elif kind == "second-member":
            write(os.path.join(log, "faulty-second-member"),
                  archive(s, os.path.join(T, "faulty", "second-member", "libpelk.a"),
                          os.path.join(s.tmp, "second"), [SRCTOP]))
        elif kind == "suite":
            f, where, limit = a
            suite(s, limit, os.path.join(log, f"faulty-{f}-{where}"), suites[where](f))
        elif kind == "trace":
            trace(s, os.path.join(log, f"faulty-{a}-trace"), os.path.join(T, "faulty", a, "strnlen_test.ppc"))
        elif kind == "harness":
            # The harness itself: a run that dies after writing a report
            # that passes fails, and the environment cannot shrink a suite.
            suite(s, LIMIT, os.path.join(log, "faulty-dies-after-report"),
                  ["sh", "-c", 'ulimit -c 0; "$@"; kill -SEGV $$', "sh", E["QEMU"], target])
            suite(s, LIMIT, os.path.join(log, "faulty-leaves-tests-out"),
                  ["sh", "-c", 'case "$*" in *--gtest_list_tests*) ;; *) set -- "$@" --gtest_filter=Strnlen.*;; esac\n'
                   '\t\texec "$@"', "sh", E["QEMU"], target])
        elif kind == "hostile":
            env = hostile_env()
            suite(s, LIMIT, os.path.join(log, "target-hostile"), [E["QEMU"], target], env)
            suite(s, LIMIT, os.path.join(log, "host-hostile"), [os.path.join(T, "host", "strnlen_test")], env)
        elif kind == "bench-smoke":
            # Each in a directory of its own: stage 7 writes T/bench-smoke
            # at the same time.
            checked(s, os.path.join(log, f"faulty-{a}-bench-smoke"),
                    [bench, "--smoke", os.path.join(T, "faulty", a, "strnlen_count.ppc"),
                     os.path.join(s.tmp, f"bench-smoke-{a}")])
        elif kind == "bench":
            why_bench[a] = run(s, LIMIT, os.path.join(log, f"faulty-{a}-bench"),
                               [bench, os.path.join(T, "faulty", a, "strnlen_count.ppc"),
                                os.path.join(s.tmp, f"bench-{a}")])
    s.each(job, jobs)

    for name, _, checks in rejects:
        rejected(s, name, os.path.join(log, f"faulty-{name}"), checks)
    rejected(s, "second-member", os.path.join(log, "faulty-second-member"), ["archive-members", "no-plain-strnlen"])

    # The behaviour tests and the load trace fail on a faulty routine, case
    # by case, for the reason meant: WHY in a failing check of the run, as
    # its "target WHY: WHAT" and "host WHY: WHAT" lines say, each suite run
    # once.
    def failing(name, out, why, what):
        n = sum(1 for l in lines(out + ".checks") if re.match(r"fail [^:]*: " + bre(why), l))
        if n:
            s.say(True, f"faulty {name}: {what} ({n}: {why})")
        else:
            s.say(False, f"faulty {name}: {what}", f"no check failed with '{why}', see {out}.checks")
    for f, where, _ in failing_runs:
        for line in fx.lines(f, where):
            why, _, what = line.rpartition(": ")
            failing(f, os.path.join(log, f"faulty-{f}-{where}"), why, what)
    for f in fx.names("trace"):
        rejected(s, f, os.path.join(log, f"faulty-{f}-trace.loads"), fx.words(f, "trace"))
    failing("dies-after-report", os.path.join(log, "faulty-dies-after-report"), "killed by SIGSEGV",
            "a run killed after its report fails")
    failing("leaves-tests-out", os.path.join(log, "faulty-leaves-tests-out"), "[0-9]* of the tests it lists",
            "a run that leaves listed tests out fails")
    if hostile.get("no-locale"):
        s.note(f"      hostile environment: no Turkish locale to try, see {os.path.join(log, 'locale')}")
    # The others' runs without it are stages 1 and 2's.
    s.after("01-target", "02-host")
    for where in ("target", "host"):
        a, b = os.path.join(log, f"{where}.checks"), os.path.join(log, f"{where}-hostile.checks")
        if same(a, b):
            s.say(True, f"hostile environment: the {where} suite runs as without it")
        else:
            s.say(False, f"hostile environment: the {where} suite runs otherwise", f"compare {a} and {b}")

    # The bench, in small, fails the checks of its "bench-smoke" lines; the
    # whole bench stops after the line that a "bench LINE: WHAT" line names.
    for f in fx.names("bench-smoke"):
        rejected(s, f, os.path.join(log, f"faulty-{f}-bench-smoke"), fx.words(f, "bench-smoke"))
    for f in fx.names("bench"):
        out = os.path.join(log, f"faulty-{f}-bench")
        why = why_bench[f]
        for line in fx.lines(f, "bench"):
            start, _, what = line.rpartition(": ")
            if why and any(re.match(bre(start), l) for l in lines(out)):
                s.say(True, f"faulty {f}: {what} ({why})")
            else:
                s.say(False, f"faulty {f}: {what}", f"the bench goes on, see {out}")

    # Faulty routines that every test passes, as their "passes" lines say:
    # every check passed, as many as the suite had.
    for f, where, _ in passing_runs:
        out = os.path.join(log, f"faulty-{f}-{where}")
        got = lines(out + ".checks")
        n, want = sum(1 for l in got if l.startswith("pass")), len(lines(os.path.join(log, f"{where}.checks")))
        if n == len(got) == want:
            s.say(True, f"faulty {f}: {where} tests pass it: all {n} checks pass")
        else:
            s.say(False, f"faulty {f}: {where} tests pass it",
                  f"{n} of {len(got)} checks passed, {want} expected, see {out}.checks")
