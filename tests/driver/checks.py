# SPDX-License-Identifier: MIT
"""What the stages share: the runs under a limit counted in work and a
plain environment, GoogleTest suites and the verdicts of other tools, the
faulty fixtures.  Every function that checks takes the stage it counts for.

The limits are counted in work, so that a busy machine slows the checks
down but cannot fail them: each process of a run may use LIMIT seconds of
processor time, and a run whose processes all use none for IDLE seconds
waits for what will not come; either fails the run.  A routine that is
known to hang is given HANG_LIMIT.  tests/limited keeps them, and stops
every process of a run when the driver stops it.

What the stages are given, from tests/Makefile, and no more: SRCTOP, T,
LIB, QEMU, QEMU_SYSTEM, STAGE and STAGE_PREFIX, _LIBDIR, _INCLUDEDIR and
_MANDIR (a staged install), CROSS_COMPILE, PROVE_ROUTINE (the source the
proof reads), FIXTURE_DIR (the faulty builds, each with the checks that
must reject it, read by fixtures.py), MEMBERS, the members libpelk.a must
hold, for the prover of the machine code PROVER, TRUSTED, RUNNER (the
instruction runner) and SEMANTICS (its results), DESCRIBE, the reader
tests/check-object and tests/check-build read objects through, and
LIMITED, tests/limited."""

import os
import re
import signal
import subprocess
import threading

from fixtures import Fixtures

LIMIT = 300
HANG_LIMIT = 1
IDLE = 300

E = os.environ
FIXTURES = Fixtures(E.get("FIXTURE_DIR", ""))

# What the environment may not decide: which tests run and how they report,
# how qemu runs the target, how the sanitizers report, where the calls are
# logged.  Every run starts without such settings.
UNPLAIN = re.compile(r"(GTEST_|TESTBRIDGE_|TEST_SHARD_|QEMU_|PELK_|[A-Z]+SAN_)[A-Za-z0-9_]*$|"
                     r"(TEST_TOTAL_SHARDS|TEST_PREMATURE_EXIT_FILE|XML_OUTPUT_FILE)$")


def plain_env(env=None):
    return {k: v for k, v in (E if env is None else env).items() if not UNPLAIN.match(k)}


def limited(limit, cmd):
    return [E["LIMITED"], "--cpu", str(limit), "--idle", str(IDLE)] + list(cmd)


def ended(rc, limit):
    """How a run that exited RC ended, in words; None when it passed."""
    if rc == 0:
        return None
    if rc == 124:
        return f"timed out: no process did any work for {IDLE} s"
    if rc in (137, 152):
        return f"timed out: a process used {limit} s of processor time"
    if rc in (125, 126, 127):
        return f"could not run (exit {rc})"
    if rc > 128:
        try:
            return "killed by " + signal.Signals(rc - 128).name
        except ValueError:
            pass
    return f"exit {rc}"


def run(s, limit, out, cmd, env=None, stdin=None):
    """COMMAND under the limits and a plain environment, its output to OUT:
    None when it exits 0, else how it ended."""
    with open(out, "wb") as f:
        rc = s.pool.call(limited(limit, cmd), stdout=f, stderr=subprocess.STDOUT, env=plain_env(env),
                         stdin=stdin or subprocess.DEVNULL)
    return ended(rc, limit)


def output(s, limit, cmd, env=None):
    """(exit status, output) of COMMAND under the limits, as run gives it."""
    with open(os.path.join(s.tmp, f"output.{threading.get_ident()}"), "w+b") as f:
        rc = s.pool.call(limited(limit, cmd), stdout=f, stderr=subprocess.STDOUT, env=plain_env(env),
                         stdin=subprocess.DEVNULL)
        f.seek(0)
        return rc, f.read().decode("utf-8", "replace")


def checked(s, log, cmd, env=None):
    """A command that prints checks, given the limit; a run that does not
    exit 0 is a failing check of its own."""
    why = run(s, LIMIT, log, cmd, env)
    if why:
        with open(log, "a") as f:
            f.write(f"fail run: {why}\n")


def lines(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()
    except OSError:
        return []


def write(path, text_lines):
    with open(path, "w") as f:
        f.writelines(l + "\n" for l in text_lines)


def split(what):
    """A verdict's NAME and WHY, from "NAME: WHY"; both the whole when it
    has no ": "."""
    name, sep, why = what.partition(": ")
    return (name, why) if sep else (what, what)


def say_line(s, prefix, line):
    v, what = (line.split(None, 1) + ["", ""])[:2]
    what = what.strip()
    if v == "pass":
        s.say(True, prefix + what)
    else:
        s.say(False, prefix + what.split(":")[0], split(what)[1])


def report(s, prefix, path):
    """Counts the "pass NAME" and "fail NAME: why" lines of PATH; any other
    line is a failure, and so is a file with neither."""
    got = lines(path)
    for line in got:
        say_line(s, f"{prefix}: " if prefix else "", line)
    if not any(re.match(r"(pass|fail) ", l) for l in got):
        s.say(False, prefix or path, f"no result, see {path}")


def rejected(s, name, out, checks):
    """Each of CHECKS has a "fail" line in OUT."""
    got = lines(out)
    for check in checks:
        if any(l.startswith(f"fail {check}:") for l in got):
            s.say(True, f"faulty {name}: rejected by {check}")
        else:
            s.say(False, f"faulty {name}: not rejected by {check}", f"see {out}")


def proven_by_stage_11(s, records, obj, began):
    """check-object's arguments that hand it stage 11's proof of OBJ, whose
    records that stage writes to RECORDS, made by the same prover with the
    same forms: the proof, seconds of work, is not made twice.  Waits for
    that stage; none when it is not in this run, or wrote no records there
    since this stage BEGAN and OBJ was made (check-object then proves OBJ
    itself)."""
    if "11-machine-code" not in s.others:
        return []
    s.after("11-machine-code")
    try:
        fresh = os.path.getmtime(records) >= max(began, os.path.getmtime(obj))
    except OSError:
        fresh = False
    return ["--proof", records] if fresh else []


def faulty(name):
    return os.path.join(E["T"], "faulty", name, "lib", "libpelk", "strnlen.o")


_one = []
_one_lock = threading.Lock()


def one_insn(s):
    """qemu's flag for one instruction per translation block: newer ones
    call it -one-insn-per-tb."""
    with _one_lock:
        if not _one:
            rc, out = output(s, LIMIT, [E["QEMU"], "-h"])
            _one.append("-one-insn-per-tb" if "-one-insn-per-tb" in out else "-singlestep")
        return _one[0]


def suite(s, limit, out, cmd, env=None, lister=None):
    """Runs a GoogleTest program and writes its checks to OUT.checks: one
    for the run, which fails when it does not exit 0 whatever its lines say;
    one that every test the program lists, before the routine is ever
    called, has a verdict; one for each test.  The program's main
    (tests/gtest_lines.cpp) writes those verdicts to OUT.lines, "end" last:
    without it the run stopped short, and fails.  It lists its tests, to
    OUT.listing, the same way, run by LISTER when given: the same program
    and arguments, without what only its run needs."""
    for p in (out + ".lines", out + ".listing"):
        if os.path.exists(p):
            os.remove(p)
    run(s, limit, out + ".list", (lister or cmd) + ["--gtest_list_tests", f"--lines={out}.listing"], env)
    listing = lines(out + ".listing")
    listed = sorted(l[len("listed "):] for l in listing if l.startswith("listed ")) if listing[-1:] == ["end"] else []
    write(out + ".listed", listed)
    why = run(s, limit, out, cmd + [f"--lines={out}.lines"], env)
    checks = [f"fail run: {why}, see {out}" if why else "pass run"]
    got = lines(out + ".lines")
    if got[-1:] == ["end"]:
        verdicts = [l for l in got if re.match(r"(pass|fail) ", l)]
        write(out + ".verdicts", verdicts)
        named = {re.sub(r": .*", "", l.split(" ", 1)[1]) for l in verdicts}
        missing = sum(1 for t in listed if t not in named)
        if not listed:
            checks.append(f"fail listed: the program lists no tests, see {out}.list")
        elif missing:
            checks.append(f"fail listed: {missing} of the tests it lists are not in its report")
        else:
            checks.append("pass listed")
        checks += verdicts
    else:
        checks.append(f"fail report: the program stopped before its last verdict, see {out}")
    write(out + ".checks", checks)


def tally(s, name, out):
    """Counts the checks of a suite, printing only its failures, then one
    line of totals, with the cases its generated tests ran, when any."""
    checks = lines(out + ".checks")
    for line in checks:
        v, _, what = line.partition(" ")
        if v == "pass":
            s.passed += 1
        else:
            n, why = split(what)
            s.say(False, f"{name}: {n}", why)
    cases = sum(int(l.split()[1]) for l in lines(out + ".lines") if re.fullmatch(r"cases [0-9]+", l))
    passed = sum(1 for l in checks if l.startswith("pass"))
    s.note(f"      {name}: {passed} of {len(checks)} checks passed (the run, its list, each test)"
           + (f"; the generated tests ran {cases} cases" if cases else ""))


def trace(s, out, program):
    """The Traced tests of PROGRAM under qemu's execution and CPU log,
    filtered to the routine; load-trace then checks every load of every
    call, into OUT.loads."""
    d = os.path.join(s.tmp, "trace-" + os.path.basename(out))
    os.makedirs(d)
    calls, log = os.path.join(d, "calls"), os.path.join(d, "trace")
    load_trace = os.path.join(E["T"], "load-trace")
    _, rng = output(s, LIMIT, [load_trace, "range", program])
    # Listed as it is run, but without the log: one instruction at a time,
    # qemu lists them in five times the work.
    tests = [program, "--gtest_filter=Traced.*"]
    suite(s, LIMIT, out, ["env", f"PELK_CALL_LOG={calls}", E["QEMU"], one_insn(s), "-d", "exec,cpu,nochain",
                          "-dfilter", rng.strip(), "-D", log] + tests, lister=[E["QEMU"]] + tests)
    why = run(s, LIMIT, out + ".loads", [load_trace, "check", program, calls, log])
    # It exits 1 when a check fails, and has said so.
    if why and why != "exit 1":
        with open(out + ".loads", "a") as f:
            f.write(f"fail load-trace: {why}\n")
    if os.path.exists(log):
        os.remove(log)


def archive(s, a, d, args):
    """The lines of the checks that the archive A holds exactly MEMBERS,
    and that each member, taken out into D, meets the object's contract."""
    os.makedirs(d, exist_ok=True)
    out = []
    rc, have = output(s, LIMIT, [E["CROSS_COMPILE"] + "ar", "t", a])
    have = " ".join(have.split())
    if have == E["MEMBERS"]:
        out.append("pass archive-members")
    else:
        out.append(f"fail archive-members: holds {have}, not {E['MEMBERS']}")
    rc, paths = output(s, LIMIT, [os.path.join(E["SRCTOP"], "tests", "archive-members"), a, d])

    def member(path):
        m, i = os.path.basename(path), os.path.basename(os.path.dirname(path))
        log = os.path.join(d, i + ".checks")
        with open(log, "wb") as f:
            rc = s.pool.call(limited(LIMIT, [os.path.join(E["SRCTOP"], "tests", "check-object"), path] + args),
                             stdout=f, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        got = [] if rc == 0 else [f"fail check-object: member {i}, {m}: exit {rc}"]
        return got + [re.sub(r"^fail ([^:]*): ", lambda x: f"fail {x.group(1)}: member {i}, {m}: ", l)
                      for l in lines(log)]

    for got in s.each(member, paths.split()):
        out += got
    return out


def replay(s, program, args):
    """(exit status, what the replay PROGRAM says)."""
    rc, out = output(s, LIMIT, [E["QEMU"], program] + args)
    return rc, out.rstrip("\n")


def bre(pattern):
    """A pattern of grep's basic form, as Python's re reads it: there ?, +,
    |, braces and parentheses are themselves unless a backslash makes them
    operators."""
    out, i = [], 0
    while i < len(pattern):
        c = pattern[i]
        if c == "\\" and i + 1 < len(pattern):
            n = pattern[i + 1]
            out.append(n if n in "?+|(){}" else c + n)
            i += 2
            continue
        out.append("\\" + c if c in "?+|(){}" else c)
        i += 1
    return "".join(out)
