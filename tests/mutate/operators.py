# SPDX-License-Identifier: MIT
"""The mutation operators: each takes one line of a source and gives the
lines it may become, one small change each.  They match code only: string
literals and comments are masked first, so that a message or a comment is
never a site."""

import re

# What a comparison becomes: the strict and the non-strict one swapped,
# equality and its negation swapped.
FLIP = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "=="}
FLIP_Z3 = {"ult": "ule", "ule": "ult", "ugt": "uge", "uge": "ugt",
           "slt": "sle", "sle": "slt", "sgt": "sge", "sge": "sgt"}
FLIP_SH = {"eq": "ne", "ne": "eq", "lt": "le", "le": "lt", "gt": "ge", "ge": "gt"}
# Signed and unsigned swapped, and sign and zero extension.
SIGN = {"sext": "zext", "zext": "sext", "int8_t": "uint8_t", "uint8_t": "int8_t",
        "int16_t": "uint16_t", "uint16_t": "int16_t", "int32_t": "uint32_t",
        "uint32_t": "int32_t", "lshr": "ashr", "ashr": "lshr",
        "ult": "slt", "slt": "ult", "ule": "sle", "sle": "ule",
        "ugt": "sgt", "sgt": "ugt", "uge": "sge", "sge": "uge"}


def mask(line, lang):
    """LINE with its string literals' contents and its comment blanked, as
    many characters as they had."""
    out = []
    i, quote = 0, None
    while i < len(line):
        ch = line[i]
        if quote:
            if ch == "\\" and lang in ("cpp", "py"):
                out.append("  ")
                i += 2
                continue
            out.append(ch if ch == quote else " ")
            if ch == quote:
                quote = None
        elif lang == "cpp" and line.startswith("//", i):
            break
        elif lang == "sh" and ch == "#" and (i == 0 or line[i - 1] in " \t;"):
            break
        elif lang == "py" and ch == "#":
            break
        elif ch == '"' or (ch == "'" and lang in ("cpp", "py")):
            quote = ch
            out.append(ch)
        else:
            out.append(ch)
        i += 1
    return "".join(out).ljust(len(line))


def operand_end(code, start, lang="cpp"):
    """Where the operand that begins at START ends: at the next &&, ||, or
    closing bracket, comma or semicolon of its own depth (in Python, at its
    and, or, if, else, or a colon)."""
    stops = ("&&", "||") if lang != "py" else (" and ", " or ", " if ", " else ", ":")
    depth, i = 0, start
    while i < len(code):
        ch = code[i]
        if ch in "([{":
            depth += 1
        elif ch in ")]},;" and depth == 0:
            break
        elif ch in ")]}":
            depth -= 1
        elif depth == 0 and code.startswith(stops, i):
            break
        i += 1
    while i > start and code[i - 1] == " ":
        i -= 1
    return i


def comparison(line, code, lang):
    for m in re.finditer(r"(?<= )(<=|>=|==|!=|<|>)(?= )", code):
        yield m.start(), line[:m.start()] + FLIP[m.group(1)] + line[m.end():]
    for m in re.finditer(r"\bz3::(ult|ule|ugt|uge|slt|sle|sgt|sge)\b", code):
        yield m.start(1), line[:m.start(1)] + FLIP_Z3[m.group(1)] + line[m.end(1):]
    if lang == "sh":
        for m in re.finditer(r"(?<= )-(eq|ne|lt|le|gt|ge)(?= )", code):
            yield m.start(1), line[:m.start(1)] + FLIP_SH[m.group(1)] + line[m.end(1):]
        for m in re.finditer(r"(?<= )(!?=)(?= )", code):
            yield m.start(), line[:m.start()] + ("=" if m.group(1) == "!=" else "!=") + line[m.end():]


def bound(line, code, lang):
    """A number a comparison or a loop is bounded by, one off."""
    for m in re.finditer(r"(?:[<>]=?|[!=]=|-[lg][te]) (\d+)\b(?!\.)", code):
        n = int(m.group(1))
        for k in (n + 1, n - 1):
            if k >= 0:
                yield m.start(1), line[:m.start(1)] + str(k) + line[m.end(1):]


def condition(line, code, lang):
    """One operand of && or || (Python's and, or) dropped, or a negation."""
    for m in re.finditer(r" (&&|\|\|) " if lang != "py" else r" (and|or) ", code):
        end = operand_end(code, m.end(), lang)
        if end > m.end():
            yield m.start(), line[:m.start()] + line[end:]
    for m in re.finditer(r"(?<![!=<>])!(?=[\w(])", code):
        if lang == "cpp":
            yield m.start(), line[:m.start()] + line[m.end():]
    for m in re.finditer(r"\bnot ", code):
        if lang == "py":
            yield m.start(), line[:m.start()] + line[m.end():]


def register(line, code, lang):
    """A register number one off: r(N), gpr[N], R0 + N, CR0 + N."""
    for m in re.finditer(r"\b(?:r\(|gpr\[|regs\[|R0 \+ |CR0 \+ )(\d+)\b", code):
        n = int(m.group(1))
        for k in (n + 1, n - 1):
            if k >= 0:
                yield m.start(1), line[:m.start(1)] + str(k) + line[m.end(1):]


def extension(line, code, lang):
    for m in re.finditer(r"\b(sext|zext|u?int(?:8|16|32)_t|lshr|ashr|ult|ule|ugt|uge|slt|sle|sgt|sge)\b", code):
        if lang == "cpp":
            yield m.start(), line[:m.start()] + SIGN[m.group(1)] + line[m.end():]


def width(line, code, lang):
    """A width in bits or bytes one off: extract's bounds, an extension's or
    a constant's width, a load's or a store's bytes."""
    pats = [r"\bextract\((\d+), (\d+)\)", r"\b[sz]ext\([^(),]+, (\d+)\)",
            r"\bbv_val\([^(),]+, (\d+)\)", r"\b(?:load|store|access)<(\d+),",
            r"\bwidth (?:==|!=) (\d+)", r"\b(\d+) \* (?:width|Width|j\b)"]
    for p in pats:
        for m in re.finditer(p, code):
            for g in range(1, (m.lastindex or 0) + 1):
                n = int(m.group(g))
                for k in (n + 1, n - 1):
                    if k >= 0:
                        yield m.start(g), line[:m.start(g)] + str(k) + line[m.end(g):]


def cr_order(line, code, lang):
    """A bit or field numbering counted from the other end: "3 - x" as "x",
    and the CR fields the ABI keeps moved by one."""
    for m in re.finditer(r"\b(3|7|28|29|31) - (?=\w|\()", code):
        yield m.start(), line[:m.start()] + line[m.end():]
    for m in re.finditer(r"\bCR_KEPT_(?:FIRST|LAST) = (\d+)", code):
        n = int(m.group(1))
        for k in (n + 1, n - 1):
            yield m.start(1), line[:m.start(1)] + str(k) + line[m.end(1):]


def carry(line, code, lang):
    """The carry in flipped, or the carry bit taken from its neighbour."""
    if not re.search(r"carry|\bca\b|XER", code):
        return
    for m in re.finditer(r"\bbv_val\(([01]), 1\)", code):
        yield m.start(1), line[:m.start(1)] + str(1 - int(m.group(1))) + line[m.end(1):]
    for m in re.finditer(r"\bXER\], (\d+)\)", code):
        n = int(m.group(1))
        for k in (n + 1, n - 1):
            yield m.start(1), line[:m.start(1)] + str(k) + line[m.end(1):]


OPERATORS = [("comparison", comparison), ("bound", bound), ("condition", condition),
             ("register", register), ("extension", extension), ("width", width),
             ("cr-order", cr_order), ("carry", carry)]


def mutants(line, lang):
    """(operator, column, new line) for each mutant of LINE, each new line
    once."""
    code = mask(line, lang)
    if not code.strip() or code.lstrip().startswith(("#include", "*", "/*")):
        return
    seen = {line}
    for name, op in OPERATORS:
        for col, new in op(line, code, lang):
            if new not in seen:
                seen.add(new)
                yield name, col, new
