# SPDX-License-Identifier: MIT
"""What a mutant is tried against, cheap checks first: the first that
fails kills it, and the rest are not run.  Each check is one of make
check's own, run in the mutant's copy of the tree: the prover's comparison
with the target, the shipped object's proof, each hand-made object alone,
then whole stages.  Each check runs under tests/limited with the stages'
own limits, counted in work: a mutant that makes a tool spin past them,
or wait on nothing, is killed, as make check would fail it."""

import glob
import os
import subprocess
import tempfile

# Processor seconds a process may use, and seconds a run may do no work
# (tests/driver/checks.py's LIMIT and IDLE).
CPU, IDLE = 300, 300


def run(cmd, env, cwd, out):
    """COMMAND's exit status, under tests/limited; its output in OUT."""
    with open(out, "w") as f:
        return subprocess.run([env["LIMITED"], "--cpu", str(CPU), "--idle", str(IDLE)] + cmd, env=env,
                              cwd=cwd, stdout=f, stderr=subprocess.STDOUT).returncode


def ended(rc, what):
    if rc == 124:
        return f"{what}: no process did any work for {IDLE} s"
    if rc in (137, 152):
        return f"{what}: a process used {CPU} s of processor time"
    return f"{what}: exit {rc}"


def build(ws, env, logs, area):
    """Rebuilds what the mutant's file touches: the prover, its list of
    trusted forms (from a new comparison with the target), the programs
    built with them for the tests, and what links the reader.  (why it
    does not compile, why the build then fails), each None when it does
    not."""
    if area not in ("ppc", "prover"):
        return None, None
    # The programs first: a mutant that does not compile is no mutant.
    rc = run(["make", "-C", "tools/prove-object", "OBJTOP=" + ws.obj, env["PROVER"]], env, ws.src,
             os.path.join(logs, "build-0"))
    if rc != 0:
        return ended(rc, "the prover's compile"), None
    # With the programs only the tests run (the time rules' test, the
    # cross-check's, the flawed semantics), which stage 11 runs.
    steps = [["make", "-C", "tools/prove-object", "OBJTOP=" + ws.obj, "tests"]]
    if area == "ppc":
        steps.append(["make", "-C", "tests", "OBJTOP=" + ws.obj, os.path.join(env["T"], "load-trace")])
    for i, cmd in enumerate(steps, 1):
        rc = run(cmd, env, ws.src, os.path.join(logs, f"build-{i}"))
        if rc != 0:
            return None, ended(rc, " ".join(cmd[:3]))
    return None, None


def semantics(ws, env, logs):
    log = env["TRUSTED"] + ".log"
    bad = [l for l in open(log) if not l.startswith("pass ")] if os.path.exists(log) else ["no log"]
    return f"the comparison with the target: {bad[0].strip()}" if bad else None


def shipped(ws, env, logs):
    out = os.path.join(logs, "shipped")
    obj = os.path.join(ws.obj, "lib", "libpelk", "strnlen.o")
    rc = run([env["PROVER"], "--trusted", env["TRUSTED"], obj], env, ws.src, out)
    if rc != 0 or not any(l.startswith("proved ") for l in open(out)):
        return ended(rc, "the shipped object's proof")
    return None


def objects(ws, env, logs):
    """Each hand-made object alone, by tests/check-objects."""
    for s in sorted(glob.glob(os.path.join(ws.src, "tests", "objects", "*.S"))):
        with tempfile.TemporaryDirectory(dir=ws.root) as one:
            os.symlink(s, os.path.join(one, os.path.basename(s)))
            out = os.path.join(logs, "object")
            rc = run([os.path.join(ws.src, "tests", "check-objects"), env["PROVER"], env["TRUSTED"],
                      one, os.path.join(env["T"], "objects")], env, ws.src, out)
            if rc != 0:
                return f"object {os.path.basename(s)[:-2]}: " + open(out).read().strip().split("\n")[-1]
    return None


# The checks of each stage that fail in a copy of the tree with no mutant
# (CONTROL, filled by control()): those that hold a path of the tree the
# copy does not have, as the faulty builds' debugging information does.
# A mutant is killed by a stage only when another check of it fails.
CONTROL = {}


def failures(out):
    return {l.split(":")[0].strip() for l in open(out) if l.startswith("FAIL")}


def driver(ws, name, counts):
    """make check's driver, running the stage NAME alone."""
    return [os.path.join(ws.src, "tests", "driver", "run-checks"), "--counts", counts, name]


def stage(name):
    def check(ws, env, logs):
        counts = os.path.join(logs, name + ".counts")
        out = os.path.join(logs, name)
        rc = run(driver(ws, name, counts), env, ws.src, out)
        try:
            open(counts).read().split()[1]
        except (OSError, IndexError):
            return ended(rc, f"stage {name} stopped")
        new = sorted(failures(out) - CONTROL.get(name, set()))
        if new:
            first = next(l for l in open(out) if l.startswith("FAIL") and l.split(":")[0].strip() == new[0])
            return f"stage {name}: {first.strip()}"
        return None
    check.__name__ = name
    check.stage = name
    return check


def control(ws, env, logs, areas):
    """Runs the checks of AREAS in WS with no mutant: a check but a stage's
    that fails is no check at all (the reason, returned); a stage's
    failures are recorded in CONTROL."""
    seen = set()
    for a in areas:
        for check in LADDERS[a]:
            if check.__name__ in seen:
                continue
            seen.add(check.__name__)
            if hasattr(check, "stage"):
                out = os.path.join(logs, check.stage)
                run(driver(ws, check.stage, out + ".counts"), env, ws.src, out)
                CONTROL[check.stage] = failures(out)
            else:
                why = check(ws, env, logs)
                if why:
                    return f"{check.__name__} fails with no mutant: {why}"
    return None


# The area of each file, and its checks in the order they are tried.
LADDERS = {
    "ppc": [semantics, shipped, objects, stage("11-machine-code"), stage("04-object"),
            stage("03-trace")],
    "prover": [semantics, shipped, objects, stage("11-machine-code"), stage("04-object")],
    "check-object": [stage("04-object"), stage("05-faulty"), stage("08-build")],
    "prove-source": [stage("12-source-proof")],
    "prove-built": [stage("08-build")],
}


def area(path):
    if path.startswith("tools/ppc/"):
        return "ppc"
    if path.startswith("tools/prove-object/"):
        return "prover"
    return os.path.basename(path)
