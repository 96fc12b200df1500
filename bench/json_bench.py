#!/usr/bin/env python3
"""Every subcommand's JSON beside its text, as whole processes on one core
(taskset -c CPU), output to /dev/null: the median of RUNS paired runs, and
JSON's time over text's. With a second stoich (an older build) both are run
side by side, pair by pair, so that the machine's load falls on both alike.

    bench/json_bench.py build/cli/stoich [OLD_STOICH] [--runs 5] [--cpu 3]
"""

import argparse
import os
import random
import statistics
import subprocess
import tempfile
import time

FORMULAS = ["H2O", "C6H12O6", "NaCl", "Ca(OH)2", "CH3COOH", "Al2(SO4)3", "K4[Fe(CN)6]", "CuSO4.5H2O",
            "C8H10N4O2", "SO4^2-", "NH4+", "C27H46O", "C12H22O11", "Mg3(PO4)2", "C20H25N3O"]


def lines(kind, n, rng):
    if kind == "formulas":
        return [rng.choice(FORMULAS) for _ in range(n)]
    if kind == "insulin":
        return ["C254H377N65O75S6"] * n
    if kind == "shares":
        out = []
        for _ in range(n):
            c = 40.0 + rng.uniform(-0.3, 0.3)
            h = 6.71 + rng.uniform(-0.1, 0.1)
            out.append(f"C={c:.2f} H={h:.2f} O={100 - c - h:.2f}")
        return out
    if kind == "analysis":
        return [f"C8H10N4O2 C={49.2 + rng.uniform(-0.3, 0.3):.2f} H=5.3 N=28.7" for _ in range(n)]
    if kind == "equations":
        eqs = ["C3H8 + O2 -> CO2 + H2O", "Cr2O7^2- + H+ + e- -> Cr^3+ + H2O", "Fe + O2 -> Fe2O3",
               "KMnO4 + HCl -> KCl + MnCl2 + H2O + Cl2"]
        return [rng.choice(eqs) for _ in range(n)]
    if kind == "yields":
        return [f"C3H8 + O2 -> CO2 + H2O C3H8={rng.randint(1, 99)}g O2={rng.randint(1, 99)}g" for _ in range(n)]
    if kind == "solutions":
        return [f"NaCl {rng.uniform(1, 9):.3f}g {rng.randint(100, 900)}mL" for _ in range(n)]
    if kind == "masses":
        return [f"{rng.uniform(150, 400):.4f}" for _ in range(n)]
    raise ValueError(kind)


# subcommand arguments, input kind, lines
CASES = [
    (["mass"], "formulas", 1000000),
    (["exact"], "formulas", 200000),
    (["isotopes"], "insulin", 200),
    (["empirical"], "shares", 50000),
    (["analysis"], "analysis", 200000),
    (["balance"], "equations", 100000),
    (["yield"], "yields", 100000),
    (["solution"], "solutions", 200000),
    (["formulas", "--adduct", "[M+H]+"], "masses", 2000),
]


def run(stoich, args, path, cpu):
    with open(path, "rb") as stdin, open(os.devnull, "wb") as devnull:
        start = time.perf_counter()
        subprocess.run(["taskset", "-c", str(cpu), stoich] + args + ["-"], stdin=stdin, stdout=devnull,
                       check=True)
        return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("stoich", nargs="+")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpu", type=int, default=3)
    parser.add_argument("--only")
    a = parser.parse_args()
    rng = random.Random(20270102)
    print("subcommand   lines    " + "  ".join(f"{'text s':>8} {'json s':>8} {'json/text':>9}" for _ in a.stoich)
          + ("  json new/old" if len(a.stoich) == 2 else ""))
    with tempfile.TemporaryDirectory() as tmp:
        for args, kind, n in CASES:
            if a.only and args[0] != a.only:
                continue
            path = os.path.join(tmp, args[0] + ".txt")
            with open(path, "w") as f:
                f.write("\n".join(lines(kind, n, rng)) + "\n")
            times = {(s, j): [] for s in a.stoich for j in (False, True)}
            for _ in range(a.runs):
                for s in a.stoich:
                    for j in (False, True):
                        times[(s, j)].append(run(s, args + (["--json"] if j else []), path, a.cpu))
            med = {k: statistics.median(v) for k, v in times.items()}
            row = f"{args[0]:<12} {n:>7}  "
            row += "  ".join(f"{med[(s, False)]:8.3f} {med[(s, True)]:8.3f} {med[(s, True)] / med[(s, False)]:9.2f}"
                             for s in a.stoich)
            if len(a.stoich) == 2:
                row += f"  {med[(a.stoich[0], True)] / med[(a.stoich[1], True)]:12.2f}"
            print(row, flush=True)


if __name__ == "__main__":
    main()
