# SPDX-License-Identifier: MIT
"""Mutants written by hand: faults that reviews found the checks let
through, each one change of the text, which must still be there.  Each is
run on every run of the stage, besides the sample of the operators'
mutants.  (name, file, text, becomes)."""

HAND = [
    ("cr-kept-from-cr3", "tools/ppc/abi.h",
     "CR_KEPT_FIRST = 2", "CR_KEPT_FIRST = 3"),
    ("cr-kept-to-cr3", "tools/ppc/abi.h",
     "CR_KEPT_LAST = 4", "CR_KEPT_LAST = 3"),
    ("decode-ignores-valid", "tools/ppc/decode.cpp",
     "(word & f.mask) == f.match && f.valid(word) &&", "(word & f.mask) == f.match &&"),
    ("loaded-byte-signed", "tools/prove-object/contract.cpp",
     "z3::implies(z3::ult(o, Z), v != 0)", "z3::implies(z3::ult(o, Z), v > 0)"),
    ("measure-may-stay", "tools/prove-object/check.cpp",
     "expr moves = up ? z3::ugt(b.st.at(v), l.from.at(v))",
     "expr moves = up ? z3::uge(b.st.at(v), l.from.at(v))"),
    ("frame-word-kept-from-entry", "tools/prove-object/invariants.cpp",
     "fresh_frame(c, prefix, k.frame)},", "on_entry.frame},"),
    ("unknown-is-proof", "tools/prove-object/check.cpp",
     "\tif (r == z3::unsat)\n\t\treturn true;", "\tif (r != z3::sat)\n\t\treturn true;"),
    ("unknown-prunes", "tools/prove-object/explore.cpp",
     "if (sv.check(p.pc, e.is_true() ? nullptr : &e) == z3::unsat)",
     "if (sv.check(p.pc, e.is_true() ? nullptr : &e) != z3::sat)"),
    ("invariant-not-rechecked", "tools/prove-object/check.cpp",
     "\tfor (const Path &b : l.again)\n\t\tdischarge(b,",
     "\tfor (const Path &b : std::vector<Path>{})\n\t\tdischarge(b,"),
    ("no-step-limit", "tools/prove-object/explore.cpp",
     "if (++steps > STEP_LIMIT || sv.spent())", "if (sv.spent())"),
    ("dcbz-plain", "tools/ppc/semantics.cpp",
     '{"dcbz", {"dcbz"}, 0xffe007ff, 0x7c0007ec, always, K::Store,',
     '{"dcbz", {"dcbz"}, 0xffe007ff, 0x7c0007ec, always, K::Plain,'),
    ("loop-time-kept-one-over", "tools/prove-object/contract.h",
     "d >= uint64_t(1) << 32 || n > b * d)", "d >= uint64_t(1) << 32 || n > b * d + 1)"),
    ("time-after-loop-one-over", "tools/prove-object/contract.h",
     "z3::ule(e_time, c.bv_val(slack - r, 64))", "z3::ule(e_time, c.bv_val(slack - r + 1, 64))"),
    ("prove-built-ignores-checks", "tools/prove-built",
     'if failed or not any(line.startswith("pass ") for line in lines):', "if False:"),
    ("prove-source-counts-dialect-words-only", "tests/prove-source",
     'elif cmp -s "$d/c.words" "$d/cxx-unlinked.words"; then',
     'elif [ "$(wc -l <"$d/c.words")" -eq "$(wc -l <"$d/cxx-unlinked.words")" ]; then'),
]
