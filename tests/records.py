#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The one reader of the records that tools/describe-object and
tools/prove-object write (docs/records.md): one JSON object a line, its
"kind" first.  Standard library only, importable from any test or tool:

    records = read(path)          every record, in order; Error if the
                                  file cannot be read or a line is no record;
                                  a record is a dict whose missing field is
                                  an Error naming the file, line and kind
    of(records, kind)             those of one kind
    one(records, kind)            the only one of that kind; Error if there
                                  is none or more than one

From the shell, "records.py FILE KIND FIELD..." prints each record of KIND,
its FIELDs separated by tabs (an absent field empty, a flag true or false),
FILE "-" for the standard input; FIELD:hex gives a number in hex, and a
list of numbers as bytes in hex, two digits each.  Strings come back byte
for byte as Latin-1 text (and on the command line as the bytes; one that
holds a tab or a line break is the shell's to split wrongly, Python's not).
"""

import json
import sys


class Error(Exception):
    """A file of records that cannot be read, or does not hold what a
    reader needs; the message names the file."""


class Record(dict):
    def __init__(self, fields, where):
        super().__init__(fields)
        self.where = where

    def __missing__(self, field):
        raise Error(f"{self.where}: a {self.get('kind')} record without the field {field}")


def parse(text, source):
    """The records of TEXT, read from SOURCE (named in errors)."""
    out = []
    for n, line in enumerate(text.splitlines(), 1):
        if not line:
            continue
        try:
            r = json.loads(line)
        except ValueError as e:
            raise Error(f"{source}:{n}: not a record ({e})") from None
        if not isinstance(r, dict) or next(iter(r), None) != "kind" or not isinstance(r["kind"], str):
            raise Error(f"{source}:{n}: not a record (no \"kind\" first)")
        out.append(Record(r, f"{source}:{n}"))
    return out


def read(path):
    """Every record of the file at PATH ("-": the standard input)."""
    try:
        if path == "-":
            return parse(sys.stdin.buffer.read().decode("ascii"), "standard input")
        with open(path, encoding="ascii") as f:
            return parse(f.read(), path)
    except (OSError, UnicodeDecodeError) as e:
        raise Error(f"{path}: cannot read its records ({e})") from None


def of(records, kind):
    return [r for r in records if r["kind"] == kind]


def one(records, kind, source="the records"):
    found = of(records, kind)
    if len(found) != 1:
        raise Error(f"{source}: {len(found)} records of kind {kind}, not one")
    return found[0]


def main(argv):
    if len(argv) < 3:
        print("usage: records.py FILE KIND FIELD...", file=sys.stderr)
        return 2
    try:
        records = read(argv[1])
    except Error as e:
        print(f"records.py: {e}", file=sys.stderr)
        return 2
    # The object's bytes as they were, whatever the locale.
    out = open(sys.stdout.fileno(), "w", encoding="latin-1", errors="backslashreplace", closefd=False)
    for r in of(records, argv[2]):
        out.write("\t".join(shown(r, f) for f in argv[3:]) + "\n")
    out.flush()
    return 0


def shown(record, field):
    name, _, how = field.partition(":")
    v = record.get(name, "")
    if isinstance(v, bool):
        return "true" if v else "false"
    if how == "hex" and isinstance(v, int):
        return f"{v:x}"
    if how == "hex" and isinstance(v, list):
        return "".join(f"{b:02x}" for b in v)
    if isinstance(v, list):
        return " ".join(str(x) for x in v)
    return str(v)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
