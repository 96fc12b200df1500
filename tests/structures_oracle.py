#!/usr/bin/env python3
"""Holds the structure readers against Debian's chemical-structures-data: each
of its molecules (CML, with an InChI and a formula) read by stoich through its
InChI, and through the SMILES and the MOL file that Open Babel writes from the
CML, against the file's formula and against RDKit's CalcMolFormula of the same
SMILES. Prints the agreement figures and every disagreement; exits 1 when a
disagreement is not one of those explained in KNOWN, 77 (skipped) where the
data, Open Babel or RDKit is missing.

    structures_oracle.py STOICH [CML_DIR]
"""

import concurrent.futures
import json
import pathlib
import re
import shutil
import subprocess
import sys

from oracle_support import import_or_restart

SKIP = 77
CML_DIR = pathlib.Path("/usr/share/chemical-structures")

# Disagreements explained (the file's stem, what disagrees): see
# /work/notes/names.md and the docs.
NITRO = ("the file's structure and InChI write the nitro group as N(=O)OH, one H more than its "
         "formula; RDKit refuses the SMILES Open Babel writes from it (a neutral N of four bonds)")
KNOWN = {(stem, what): NITRO
         for stem in ("nitromethane", "nitroethane", "nitrobenzene", "2-chloro-4-nitroaniline")
         for what in ("InChI vs file", "SMILES vs file", "SDF V2000 vs file", "SDF V3000 vs file",
                      "SDF of SMILES vs file")}


def counts_of(formula):
    """Element counts of a Hill formula as stoich and RDKit write them; the
    charge written last ("^-", "+") is dropped."""
    formula = re.sub(r"\^?[0-9]*[+-]$", "", formula)
    out = {}
    for symbol, count in re.findall(r"(\[[0-9]+[A-Z][a-z]?\]|[A-Z][a-z]?)([0-9]*)", formula):
        out[symbol] = out.get(symbol, 0) + int(count or 1)
    return out


def file_formula(text):
    """The formula's concise form, " C 5 H 10 O ": a count after a symbol
    may be left out."""
    out = {}
    symbol = None
    for token in re.search(r'<formula concise="([^"]*)"', text).group(1).split():
        if token.isdigit():
            out[symbol] = out.get(symbol, 0) + int(token) - 1
        else:
            symbol = token
            out[symbol] = out.get(symbol, 0) + 1
    return out


def babel(path, fmt):
    done = subprocess.run(["obabel", "-icml", str(path), "-o" + fmt], capture_output=True,
                          text=True, check=False)
    return done.stdout


def stoich_formulas(stoich, flag, items):
    done = subprocess.run([stoich, "mass", "--json", flag, "-"], input="".join(i + "\n" for i in items),
                          capture_output=True, text=True, check=False)
    out = []
    for line in done.stdout.splitlines():
        record = json.loads(line)
        out.append(counts_of(record["formula"]) if "formula" in record else record["error"]["message"])
    return out


def main():
    chem = import_or_restart("rdkit.Chem", "STOICH_ORACLE_RESTARTED")
    if chem is None or shutil.which("obabel") is None:
        print("structures_oracle: skipped: RDKit (python3-rdkit) or Open Babel (openbabel) is missing")
        return SKIP
    from rdkit import RDLogger
    from rdkit.Chem import rdMolDescriptors
    RDLogger.DisableLog("rdApp.*")
    stoich = sys.argv[1]
    root = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else CML_DIR
    files = sorted(root.glob("*/*.cml"))
    if not files:
        print(f"structures_oracle: skipped: no CML files in {root} (chemical-structures-data)")
        return SKIP
    texts = [f.read_text(encoding="utf-8") for f in files]
    expected = [file_formula(t) for t in texts]
    inchis = ["InChI=" + re.search(r'convention="iupac:inchi" value="([^"]*)"', t).group(1) for t in texts]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        smiles = [s.split("\t")[0].strip() for s in pool.map(lambda f: babel(f, "smi"), files)]
    rdkit = []
    for s in smiles:
        mol = chem.MolFromSmiles(s) if s else None
        rdkit.append(counts_of(rdMolDescriptors.CalcMolFormula(mol)) if mol is not None else None)
    by_inchi = stoich_formulas(stoich, "--inchi", inchis)
    by_smiles = stoich_formulas(stoich, "--smiles", [s or "?" for s in smiles])
    # SD files Open Babel writes: from the CML (V2000 and V3000, hydrogens as
    # atoms) and from the SMILES (V2000, hydrogens implicit: the valence model).
    import tempfile
    by_sdf = {}
    with tempfile.TemporaryDirectory() as scratch:
        smi = pathlib.Path(scratch, "all.smi")
        smi.write_text("".join((s or "*") + "\n" for s in smiles), encoding="utf-8")
        jobs = {"SDF V2000 vs file": ["-icml", *map(str, files), "-osdf"],
                "SDF V3000 vs file": ["-icml", *map(str, files), "-osdf", "-x3"],
                "SDF of SMILES vs file": ["-ismi", str(smi), "-osdf"]}
        for what, args in jobs.items():
            out = pathlib.Path(scratch, "out.sdf")
            subprocess.run(["obabel", *args, "-O", str(out)], capture_output=True, check=False)
            done = subprocess.run([stoich, "mass", "--json", "--sdf", str(out)], capture_output=True,
                                  text=True, check=False)
            got = []
            for line in done.stdout.splitlines():
                record = json.loads(line)
                got.append(counts_of(record["formula"]) if "formula" in record else record["error"]["message"])
            if len(got) != len(files):
                print(f"structures_oracle: {what}: {len(got)} records for {len(files)} molecules")
                return 1
            by_sdf[what] = got
    failures = 0
    figures = {}
    def tally(what, ours, theirs, name, detail, counted=True):
        nonlocal failures
        agree = ours == theirs
        total, good = figures.get(what, (0, 0))
        figures[what] = (total + 1, good + agree)
        if not agree:
            known = KNOWN.get((name, what))
            print(f"{name}: {what}: {ours}, {detail} {theirs}" + (f" (known: {known})" if known else ""))
            if counted and not known:
                failures += 1
    for k, f in enumerate(files):
        name = f.stem
        tally("InChI vs file", by_inchi[k], expected[k], name, "file")
        tally("SMILES vs file", by_smiles[k], expected[k], name, "file")
        for what, got in by_sdf.items():
            tally(what, got[k], expected[k], name, "file")
        if rdkit[k] is not None:
            tally("SMILES vs RDKit", by_smiles[k], rdkit[k], name, "RDKit")
        # RDKit's own agreement with the file, for the figures only.
        tally("RDKit vs file", rdkit[k], expected[k], name, "file", counted=False)
    for what, (total, good) in figures.items():
        print(f"structures_oracle: {what}: {good} of {total} agree")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
