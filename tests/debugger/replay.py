# SPDX-License-Identifier: MIT
# The debugging session that the user's documentation shows, replayed.
# Sourced by gdb, it adds the command
#
#   pelk-replay REMOTE SRCTOP DOC...
#
# which finds, in the DOCs, the one fenced block whose first line starts
# "$ qemu-ppc -g ": a program run under qemu's gdb stub, then gdb on it,
# then gdb's commands, each "(gdb) " and what gdb answers.  gdb here is
# already on the program, which qemu runs at REMOTE: each command runs as
# written, but that "target remote" goes to REMOTE and substitute-path to
# SRCTOP, and each line the block shows after a command must be one gdb
# printed for it, in that order (addresses may differ, blanks are blanks).
# Prints "pass NAME: what" or "fail NAME: why" for the checks
#   transcript-found     there is one such block, in the form above
#   transcript-output    every line it shows is gdb's

import os
import re
import tempfile

import gdb

OPENING = "$ qemu-ppc -g "
HEX = re.compile(r"0x[0-9a-f]+")


def find(srctop, docs):
    found = []
    for doc in docs:
        with open(doc) as f:
            lines = f.read().split("\n")
        for i, line in enumerate(lines):
            if line.startswith("```") and i + 1 < len(lines) and lines[i + 1].startswith(OPENING):
                end = next((j for j in range(i + 1, len(lines)) if lines[j].startswith("```")), len(lines))
                found.append(("%s:%d" % (os.path.relpath(doc, srctop), i + 2), lines[i + 1 : end]))
    return found


def pattern(line):
    parts = [re.escape(p) for p in HEX.split(" ".join(line.split()))]
    return re.compile(HEX.pattern.join(parts))


def printed_by(command):
    """What COMMAND prints, run as typed, the report of where the program
    stopped included: gdb writes that straight to its standard output, past
    any string or log it is asked for, so that is where it is taken from."""
    with tempfile.TemporaryFile("w+") as log:
        gdb.flush()
        saved = os.dup(1)
        os.dup2(log.fileno(), 1)
        try:
            gdb.execute(command, True)
        finally:
            gdb.flush()
            os.dup2(saved, 1)
            os.close(saved)
        log.seek(0)
        return log.read().split("\n")


class Replay(gdb.Command):
    def __init__(self):
        super().__init__("pelk-replay", gdb.COMMAND_USER)

    def invoke(self, arg, from_tty):
        remote, srctop, *docs = gdb.string_to_argv(arg)
        found = find(srctop, docs)
        if len(found) != 1:
            where = ", ".join(w for w, _ in found) or "none of " + " ".join(docs)
            print("fail transcript-found: %d blocks start '%s' (%s), want 1" % (len(found), OPENING, where))
            return
        where, block = found[0]
        shell = [l for l in block if l.startswith("$ ")]
        m = re.fullmatch(r"\$ qemu-ppc -g (\d+) (\S+) &", block[0])
        if not m or shell != [block[0], "$ gdb-multiarch " + m.group(2)] or block[1] != shell[1]:
            print("fail transcript-found: %s: not '$ qemu-ppc -g PORT PROG &', '$ gdb-multiarch PROG', then gdb" % where)
            return
        print("pass transcript-found: %s" % where)
        port = m.group(1)
        steps = []  # each command, and the lines the block shows after it
        for line in block[2:]:
            if line.startswith("(gdb) "):
                steps.append((line[len("(gdb) ") :], []))
            elif not steps:
                print("fail transcript-output: %s: '%s' before any gdb command" % (where, line))
                return
            elif line.strip():
                steps[-1][1].append(line)
        compared = 0
        for command, shown in steps:
            run = command
            if re.fullmatch(r"target remote :%s" % port, command):
                run = "target remote " + remote
            elif command.startswith("set substitute-path /usr/src "):
                run = "set substitute-path /usr/src " + srctop
            try:
                out = printed_by(run)
            except gdb.error as e:
                print("fail transcript-output: %s: (gdb) %s: %s" % (where, command, e))
                return
            printed = [" ".join(l.split()) for l in out]
            at = 0
            for line in shown:
                p = pattern(line)
                while at < len(printed) and not p.fullmatch(printed[at]):
                    at += 1
                if at == len(printed):
                    print(
                        "fail transcript-output: %s: (gdb) %s: gdb does not print '%s' (it printed: %s)"
                        % (where, command, line, " | ".join(l for l in printed if l))
                    )
                    return
                at += 1
                compared += 1
        print("pass transcript-output: %d commands, the %d lines shown after them" % (len(steps), compared))


Replay()
