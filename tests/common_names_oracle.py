#!/usr/bin/env python3
"""Holds the course names of data/common_names_course.tsv against RDKit: the
formula of every row with a structure (SMILES) is RDKit's CalcMolFormula of
it. The rows of chemical-structures-data take their formula from the file,
which tests/structures_oracle.py holds. Exits 1 on a disagreement, 77
(skipped) where RDKit is missing.

    common_names_oracle.py DATA/common_names_course.tsv
"""

import pathlib
import re
import sys

from oracle_support import data_rows, import_or_restart

SKIP = 77


def counts_of(formula):
    out = {}
    for part in formula.split("."):
        m = re.match(r"(\d*)(.*)", part)
        times = int(m.group(1) or 1)
        for symbol, count in re.findall(r"(\[[0-9]+[A-Z][a-z]?\]|[A-Z][a-z]?|D)([0-9]*)", m.group(2)):
            symbol = "[2H]" if symbol == "D" else symbol
            out[symbol] = out.get(symbol, 0) + times * int(count or 1)
    return out


def main():
    chem = import_or_restart("rdkit.Chem", "STOICH_ORACLE_RESTARTED")
    if chem is None:
        print("common_names_oracle: skipped: RDKit (python3-rdkit) is missing")
        return SKIP
    from rdkit.Chem import rdMolDescriptors
    checked = failures = 0
    for name, formula, smiles, _ in data_rows(pathlib.Path(sys.argv[1])):
        if smiles == "-":
            continue
        # Isotopes apart, written in brackets: [2H]2O.
        theirs = rdMolDescriptors.CalcMolFormula(chem.MolFromSmiles(smiles), True, False)
        checked += 1
        if counts_of(formula) != counts_of(theirs):
            print(f"{name}: {formula} here, RDKit {theirs} for {smiles}")
            failures += 1
    print(f"common_names_oracle: {checked} structures, {failures} disagree with RDKit")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
