# SPDX-License-Identifier: MIT
"""Stages 1 to 3: the behaviour of the shipped library, on the target and
natively under AddressSanitizer and UBSan; and byte-exact on the target
too: every load the shipped routine makes in the Traced tests, in qemu's
log."""

import os

from checks import E, LIMIT, report, suite, tally, trace


def target(s):
    out = os.path.join(s.log, "target")
    suite(s, LIMIT, out, [E["QEMU"], os.path.join(E["T"], "strnlen_test.ppc")])
    tally(s, "target", out)


def host(s):
    out = os.path.join(s.log, "host")
    suite(s, LIMIT, out, [os.path.join(E["T"], "host", "strnlen_test")])
    tally(s, "host", out)


def traced(s):
    out = os.path.join(s.log, "trace")
    trace(s, out, os.path.join(E["T"], "strnlen_test.ppc"))
    tally(s, "target, traced", out)
    report(s, "trace", out + ".loads")
