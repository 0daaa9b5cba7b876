# SPDX-License-Identifier: MIT
# gdb's view of every call of pelkns_strnlen in a program that runs under
# qemu-ppc's gdb stub, one instruction at a time, for tests/debugger/judge.
# Sourced by gdb, it adds the command
#
#   pelk-step REMOTE RECORDS LIMIT
#
# which connects to REMOTE, stops at the routine's first instruction at each
# call and steps it with stepi until the call has returned, LIMIT stepi in
# all at most, and writes one record a line to RECORDS:
#
#   from PC                 where gdb's "break pelkns_strnlen" stops: the end
#                           of the prologue, as gdb finds it
#   call S MAXLEN BYTES     at each call: its arguments, and the bytes at s
#                           up to its first zero byte or MAXLEN ("-": none)
#   at PC R0..R31 CR XER CTR LR FRAMES CALLER_PC CALLER_R1 CALLER_KEPT S MAXLEN LEN LINE
#                           before each instruction of the call: where it
#                           is, the registers, the names of the frames gdb
#                           unwinds to, up to main, comma-separated, the pc,
#                           r1 and r14-r31 (comma-separated) gdb gives the
#                           caller's frame, and the values gdb prints for
#                           the three variables, and the source line gdb
#                           shows there (decimal, 0 for none)
#   back PC R3              where the call returned to, and its count
#   exit STATUS             the program's end; or "limit" (LIMIT stepi
#                           were not enough), or "died" (it ended in a call)
#
# Numbers are hex.  A value gdb reads from memory is VALUE@ADDRESS; one it
# does not print (optimised out, not in scope) is "-"; one it fails to read
# is "!", its error on gdb's own output.
# gdb's own answers are taken through its Python API, not its text.

import gdb

REGS = ["r%d" % i for i in range(32)] + ["cr", "xer", "ctr", "lr"]
VARS = ("s", "maxlen", "len")
KEPT = ["r%d" % i for i in range(14, 32)]  # what the ABI has a callee keep
FRAMES = 8  # enough to reach main from the routine, and to see a loop


def word(v):
    return "%x" % (int(v) & 0xFFFFFFFF)


def variable(frame, name):
    try:
        v = frame.read_var(name)
        # A variable of no type gdb shows as "void", no value.
        if v.is_optimized_out or v.type.code == gdb.TYPE_CODE_VOID:
            return "-"
        return word(v) + ("" if v.address is None else "@" + word(v.address))
    except ValueError:  # no such variable where the frame is
        return "-"
    except gdb.error as e:
        print("gdb cannot print %s at %#x: %s" % (name, frame.pc(), e))
        return "!"


def frames(frame):
    names = []
    try:
        f = frame
        while f is not None and len(names) < FRAMES:
            names.append(f.name() or "?")
            if names[-1] == "main":
                break
            f = f.older()
    except gdb.error as e:
        print("gdb cannot unwind at %#x: %s" % (frame.pc(), e))
        names.append("!")
    return ",".join(names)


def caller(frame):
    try:
        older = frame.older()
        if older is None:
            return ["-", "-", "-"]
        kept = ",".join(word(older.read_register(r)) for r in KEPT)
        return [word(older.pc()), word(older.read_register("r1")), kept]
    except gdb.error as e:
        print("gdb cannot unwind at %#x: %s" % (frame.pc(), e))
        return ["!", "!", "!"]


def running():
    return any(t.is_valid() for t in gdb.selected_inferior().threads())



class Step(gdb.Command):
    def __init__(self):
        super().__init__("pelk-step", gdb.COMMAND_USER)

    def invoke(self, arg, from_tty):
        remote, path, limit = gdb.string_to_argv(arg)
        left = int(limit)
        gdb.execute("set pagination off")
        gdb.execute("target remote " + remote, to_string=True)
        with open(path, "w") as out:
            # Where gdb takes the routine's prologue to end.
            shown = gdb.Breakpoint("pelkns_strnlen", internal=True)
            out.write("from %x\n" % shown.locations[0].address)
            shown.delete()
            gdb.execute("break *pelkns_strnlen", to_string=True)
            while True:
                gdb.execute("continue", to_string=True)
                if not running():
                    out.write("exit %x\n" % int(gdb.convenience_variable("_exitcode") or 0))
                    return
                frame = gdb.newest_frame()
                regs = {r: int(frame.read_register(r)) & 0xFFFFFFFF for r in REGS}
                s, maxlen = regs["r3"], regs["r4"]
                data = []
                try:
                    while len(data) < min(maxlen, 4096):
                        b = gdb.selected_inferior().read_memory(s + len(data), 1).tobytes()[0]
                        data.append(b)
                        if b == 0:
                            break
                except gdb.MemoryError:  # a caller's fault: the routine's run shows it
                    pass
                out.write("call %x %x %s\n" % (s, maxlen, bytes(data).hex() or "-"))
                ret, sp = regs["lr"], regs["r1"]
                while True:
                    frame = gdb.newest_frame()
                    pc = int(frame.pc())
                    now = [int(frame.read_register(r)) & 0xFFFFFFFF for r in REGS]
                    if pc == ret and now[1] == sp:
                        out.write("back %x %x\n" % (pc, now[3]))
                        break
                    fields = ["at", word(pc)] + ["%x" % v for v in now]
                    fields += [frames(frame)] + caller(frame) + [variable(frame, v) for v in VARS]
                    fields.append(str(frame.find_sal().line))
                    out.write(" ".join(fields) + "\n")
                    if left == 0:
                        out.write("limit\n")
                        gdb.execute("kill", to_string=True)
                        return
                    left -= 1
                    gdb.execute("stepi", to_string=True)
                    if not running():
                        out.write("died\n")
                        return


Step()
