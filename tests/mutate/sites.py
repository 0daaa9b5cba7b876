# SPDX-License-Identifier: MIT
"""The mutants of the trusted tools: every operator at every site of the
files below, and the hand-made ones.  A mutant is named by its file, its
operator and a digest of the line before and after, so that its name
outlives a change elsewhere in the file (tests/mutate/equivalent names
mutants so)."""

import hashlib
import os
import random

import hand
import operators

# The trusted tools whose mutants are run: the prover and its reader, and
# the checks of an object and of the source.  Test programs built beside
# the prover (semantics-flaws, cross-check-test) and the maker of patched
# fixtures (patch.cpp) are no part of what a verdict rests on; main.cpp's
# usage is text.
TOOLS = ["tools/ppc", "tools/prove-object", "tests/check-object", "tests/prove-source"]
LEFT_OUT = {"tools/prove-object/semantics-flaws.cpp", "tools/prove-object/cross-check-test.cpp",
            "tools/prove-object/patch.cpp", "tools/prove-object/patch.h"}


class Mutant:
    def __init__(self, name, path, text, becomes, where):
        self.name, self.path, self.text, self.becomes, self.where = name, path, text, becomes, where

    def apply(self, source):
        """SOURCE with the change made, or None when its text is not there
        exactly once."""
        if source.count(self.text) != 1:
            return None
        return source.replace(self.text, self.becomes)


def files(tree):
    for top in TOOLS:
        full = os.path.join(tree, top)
        if os.path.isfile(full):
            with open(full) as f:
                yield top, "py" if "python" in f.readline() else "sh"
            continue
        for name in sorted(os.listdir(full)):
            path = top + "/" + name
            if path not in LEFT_OUT and name.endswith((".cpp", ".h")):
                yield path, "cpp"


def operator_mutants(tree):
    out = []
    for path, lang in files(tree):
        with open(os.path.join(tree, path)) as f:
            lines = f.read().split("\n")
        seen = {}
        for i, line in enumerate(lines):
            for op, _, new in operators.mutants(line, lang):
                digest = hashlib.sha1((line.strip() + "\0" + new.strip()).encode()).hexdigest()[:10]
                name = f"{path}:{op}:{digest}"
                seen[name] = seen.get(name, 0) + 1
                if seen[name] > 1:
                    name += f".{seen[name]}"
                # The line in its context, so that it is changed where it is.
                before = "\n".join(lines[max(0, i - 1):i + 2])
                after = "\n".join(lines[max(0, i - 1):i] + [new] + lines[i + 1:i + 2])
                out.append(Mutant(name, path, before, after, f"{path}:{i + 1}"))
    return out


def hand_mutants():
    return [Mutant("hand:" + n, p, t, b, p) for n, p, t, b in hand.HAND]


def chosen(tree, sample, seed):
    """The hand mutants, then SAMPLE of the operators' (all when SAMPLE is
    0), drawn by SEED: the same mutants for the same tree and seed."""
    ops = sorted(operator_mutants(tree), key=lambda m: m.name)
    if sample and sample < len(ops):
        ops = sorted(random.Random(seed).sample(ops, sample), key=lambda m: m.name)
    return hand_mutants(), ops, len(operator_mutants(tree))
