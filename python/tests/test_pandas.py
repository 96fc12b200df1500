"""Series.stoich, where pandas is: values by the Series' index, NaN for what
cannot be read, registered whichever of the two is imported first."""

import math
import os
import subprocess
import sys

import pytest

import stoichiometry as st

pandas = pytest.importorskip("pandas")


def test_a_column_of_formulas():
    df = pandas.DataFrame({"formula": ["H2O", " NaCl", None, "Ca(OH", "C6H12O6"]}, index=list("abcde"))
    s = df.formula.stoich
    masses = s.mass
    assert (masses.name, list(masses.index)) == ("mass", list("abcde"))
    assert [masses[k] for k in "abe"] == [st.Formula(f).mass for f in ("H2O", "NaCl", "C6H12O6")]
    assert masses.isna().tolist() == [False, False, True, True, False]
    counts = s.counts
    assert list(counts.columns) == ["C", "H", "Cl", "Na", "O"]
    assert counts.loc["e"].tolist() == [6, 12, 0, 0, 6] and counts.loc["c"].isna().all()
    percent = s.composition
    assert percent.loc["a", "O"] == st.Formula("H2O").composition()[1].percent and percent.loc["a", "C"] == 0
    assert s.hill.tolist() == ["H2O", "ClNa", None, None, "C6H12O6"]
    # All read: whole counts.
    assert str(df.formula.iloc[[0, 4]].stoich.counts.dtypes.unique()[0]) == "int64"
    empty = pandas.Series([], dtype=object).stoich
    assert len(empty.mass) == 0 and empty.counts.shape == (0, 0)
    # A column of pandas' own string type, with its missing value.
    typed = pandas.Series(["H2O", pandas.NA], dtype="string").stoich.mass
    assert typed[0] == st.Formula("H2O").mass and math.isnan(typed[1])


def test_registered_when_pandas_comes_after_the_package():
    probe = (
        "import sys, stoichiometry as st\n"
        "assert 'pandas' not in sys.modules, 'the package must not import pandas'\n"
        "import pandas\n"
        "print(pandas.Series(['CuSO4.5H2O']).stoich.mass[0].hex())\n"
    )
    out = subprocess.run([sys.executable, "-c", probe], capture_output=True, text=True, env=os.environ)
    assert out.returncode == 0, out.stderr
    assert float.fromhex(out.stdout.strip()) == st.Formula("CuSO4.5H2O").mass
