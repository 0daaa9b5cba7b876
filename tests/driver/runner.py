# SPDX-License-Identifier: MIT
"""The stage runner: every stage at once, each in a thread of its own with
a scratch directory of its own, their processes drawn from one pool of as
many slots as the processors the run may use; each stage's lines printed
whole, in the stages' order, as soon as it and those before it have ended;
the tally, and the closing line "N passed, N failed".

A stage prints its checks, one "PASS  NAME" or "FAIL  NAME: why" line each,
through Stage.say.  One that stops before its end (an exception, or a
program stage that writes no counts) is a failure of its own.

SIGINT, SIGTERM or SIGHUP stops every process of the run, removes the
scratch directories, and exits 128 + the signal's number: a second signal,
such as the SIGTERM that tests/limited sends a second after a SIGINT, does
not cut that short.

Each stage's cost, the processor time of the processes it ran and its
wall time, goes to logs/cost, one "NAME CPU WALL" line each, in seconds:
where a run's time goes, without running a stage alone."""

import concurrent.futures
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback


class Stopped(Exception):
    """The run is being stopped: no process may start."""


class Short(Exception):
    """A stage that stopped before its end, and why."""


# The stage a thread works for: what its processes cost is that stage's.
working = threading.local()


class Pool:
    """The processes of the run: at most SLOTS at once that work, and every
    one of them known, so that a signal stops them all."""

    def __init__(self, slots):
        self.slots = slots
        self.free = threading.BoundedSemaphore(slots)
        self.lock = threading.Lock()
        self.procs = set()
        self.stopping = False

    def start(self, cmd, **kw):
        with self.lock:
            if self.stopping:
                raise Stopped()
            p = subprocess.Popen(cmd, **kw)
            self.procs.add(p)
        return p

    def wait(self, p):
        try:
            _, status, use = os.wait4(p.pid, 0)
            p.returncode = os.waitstatus_to_exitcode(status)
            stage = getattr(working, "stage", None)
            if stage:
                stage.cpu += use.ru_utime + use.ru_stime
            return p.returncode
        except ChildProcessError:
            return p.wait()
        finally:
            with self.lock:
                self.procs.discard(p)

    def call(self, cmd, **kw):
        """COMMAND's exit status, run in a slot of its own; a signal's N
        as 128 + N, as a shell gives it."""
        with self.free:
            rc = self.wait(self.start(cmd, **kw))
        return 128 - rc if rc < 0 else rc

    def stop(self):
        """Stops every process of the run, and waits for them, a bounded
        while: each is tests/limited, or a short command."""
        with self.lock:
            self.stopping = True
            procs = list(self.procs)
        for p in procs:
            try:
                p.send_signal(signal.SIGTERM)
            except OSError:
                pass
        end = time.monotonic() + 20
        while time.monotonic() < end and any(p.poll() is None for p in procs):
            time.sleep(0.05)


class Stage:
    """One stage of the run: its lines and counts, its scratch directory,
    and its jobs, which run side by side."""

    def __init__(self, name, fn, pool, work):
        self.name, self.fn, self.pool = name, fn, pool
        self.tmp = os.path.join(work, name)
        self.log = os.path.join(os.environ["T"], "logs")
        self.lines = []
        self.passed = self.failed = 0
        self.cpu = self.wall = 0.0
        self.done = threading.Event()
        self.others = {}

    def say(self, ok, name, why=""):
        if ok:
            self.passed += 1
            self.lines.append(f"PASS  {name}")
        else:
            self.failed += 1
            self.lines.append(f"FAIL  {name}" + (f": {why}" if why else ""))

    def note(self, text):
        """A line that is no check: what a check ran, or what it could not."""
        self.lines.append(text)

    def each(self, fn, items):
        """FN of each of ITEMS, side by side; their results, in order.  Each
        process they start takes a slot of the pool: the threads only wait."""
        items = list(items)
        if not items:
            return []

        def for_stage(item):
            working.stage = self
            return fn(item)
        with concurrent.futures.ThreadPoolExecutor(max_workers=min(len(items), 64)) as ex:
            return list(ex.map(for_stage, items))

    def after(self, *names):
        """Waits for the stages NAMES that this run runs: this one reads
        their logs."""
        for n in names:
            if n in self.others:
                self.others[n].done.wait()

    def run(self):
        working.stage = self
        start = time.monotonic()
        try:
            os.makedirs(self.tmp)
            self.fn(self)
        except Stopped:
            pass
        except Exception as e:
            self.failed += 1
            self.lines.append(f"FAIL  stage {self.name}: it stopped before the end of its checks")
            why = str(e) if isinstance(e, Short) else traceback.format_exc().rstrip()
            self.lines += ["      " + l for l in why.split("\n")]
        else:
            return
        finally:
            self.wall = time.monotonic() - start
            self.done.set()


def removable(path):
    """A copy of a read-only tree is read-only too: make it removable."""
    for d, dirs, _ in os.walk(path):
        for n in dirs:
            try:
                os.chmod(os.path.join(d, n), 0o700)
            except OSError:
                pass


def remove(path):
    for _ in range(2):
        removable(path)
        shutil.rmtree(path, ignore_errors=True)
        time.sleep(0.05)


def main(stages, order, counts=None):
    """Runs STAGES, (name, function) pairs, printing them in the ORDER of
    their names; writes "PASSED FAILED" to COUNTS when given.  The exit
    status."""
    try:
        work = tempfile.mkdtemp(dir=os.environ.get("TMPDIR") or "/tmp", prefix="checks.")
    except OSError:
        print(f"run-checks: cannot make a temporary directory in {os.environ.get('TMPDIR') or '/tmp'}: "
              "set TMPDIR to a writable directory", file=sys.stderr)
        return 1
    pool = Pool(len(os.sched_getaffinity(0)))

    def stop(signum, frame):
        for s in (signal.SIGHUP, signal.SIGINT, signal.SIGTERM):
            signal.signal(s, signal.SIG_IGN)
        pool.stop()
        remove(work)
        sys.stdout.flush()
        os._exit(128 + signum)

    for s in (signal.SIGHUP, signal.SIGINT, signal.SIGTERM):
        signal.signal(s, stop)
    try:
        os.makedirs(os.path.join(os.environ["T"], "logs"), exist_ok=True)
        run = {name: Stage(name, fn, pool, work) for name, fn in stages}
        for st in run.values():
            st.others = run
        # The longest first: they are the first to take a slot.
        for name in order[::-1]:
            threading.Thread(target=run[name].run, daemon=True).start()
        passed = failed = 0
        for name in order:
            st = run[name]
            while not st.done.wait(0.5):
                pass
            for line in st.lines:
                print(line)
            sys.stdout.flush()
            passed += st.passed
            failed += st.failed
        with open(os.path.join(os.environ["T"], "logs", "cost"), "w") as f:
            for name in order:
                f.write(f"{name} {run[name].cpu:.1f} {run[name].wall:.1f}\n")
        if counts:
            with open(counts, "w") as f:
                f.write(f"{passed} {failed}\n")
        print(f"{passed} passed, {failed} failed")
        sys.stdout.flush()
        return 1 if failed else 0
    finally:
        for s in (signal.SIGHUP, signal.SIGINT, signal.SIGTERM):
            signal.signal(s, signal.SIG_IGN)
        pool.stop()
        remove(work)
