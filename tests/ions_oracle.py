#!/usr/bin/env python3
"""Holds the ions of data/ions.tsv against an independent copy
(tests/data/ions_reference.txt): every ion both name has the same atoms and
charge in each, and at least 20 are in both. Python 3 standard library only.

    ions_oracle.py DATA/ions.tsv TESTS/data/ions_reference.txt
"""

import collections
import re
import sys


def atoms(formula):
    counts = collections.Counter()
    for symbol, count in re.findall(r"([A-Z][a-z]?)(\d*)", formula):
        counts[symbol] += int(count or 1)
    return counts


def rows(path, columns):
    out = {}
    for line in open(path, encoding="utf-8"):
        if line.startswith("#") or not line.strip():
            continue
        fields = line.rstrip("\n").split("\t")
        if len(fields) != len(columns):
            raise SystemExit(f"{path}: {line!r} has {len(fields)} fields")
        row = dict(zip(columns, fields))
        out[row["name"]] = row
    return out


def main():
    ours = rows(sys.argv[1], ["kind", "name", "formula", "charge", "source"])
    ours.pop("kind", None)  # the header
    theirs = rows(sys.argv[2], ["formula", "charge", "name"])
    both = sorted(set(ours) & set(theirs))
    failures = 0
    for name in both:
        a, b = ours[name], theirs[name]
        if atoms(a["formula"]) != atoms(b["formula"]) or int(a["charge"]) != int(b["charge"]):
            print(f"{name}: {a['formula']} {a['charge']} here, {b['formula']} {b['charge']} in the copy")
            failures += 1
    print(f"ions_oracle: {len(both)} ions in both, {failures} disagree; only in the copy: "
          f"{', '.join(sorted(set(theirs) - set(ours))) or 'none'}")
    if len(both) < 20:
        print("ions_oracle: fewer than 20 ions in both")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
