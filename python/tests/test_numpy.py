"""Results as arrays: isotope patterns, exact masses of a batch, compositions
as a table; the same doubles as the one-at-a-time answers."""

import math
import pickle

import pytest

import stoichiometry as st
from stoichiometry import Formula

numpy = pytest.importorskip("numpy")


def test_an_isotope_pattern_is_two_arrays_and_its_peaks():
    pattern = Formula("C254H377N65O75S6").isotopes(0.999, adduct="[M+H]+")
    assert isinstance(pattern.masses, numpy.ndarray) and pattern.masses.dtype == numpy.float64
    assert len(pattern) == len(pattern.probabilities) == pattern.isotopologues
    assert (numpy.diff(pattern.masses) > 0).all() and pattern.probabilities.sum() >= 0.999
    peaks = pattern.peaks
    assert [p.mass for p in peaks] == pattern.masses.tolist()
    assert [p.relative for p in peaks] == pattern.relative.tolist() and max(pattern.relative) == 100.0
    assert [p.percent for p in peaks] == pattern.percent.tolist()
    assert pickle.loads(pickle.dumps(pattern)) == pattern
    text = repr(pattern)
    assert text.startswith("<Isotopes of C254H378N65O75S6^+: 14") and "m/z, covering 0.999" in text and len(text) < 120
    centroided = Formula("C8H10N4O2").isotopes(resolution=10000)
    assert (centroided.centroid, centroided.centroid_value, len(centroided)) == ("resolution", 10000.0, 3)
    assert centroided.isotopologues > 3


def test_the_stick_plot_for_notebooks():
    pattern = Formula("C8H10N4O2").isotopes(0.99)
    svg = pattern._repr_html_()
    assert svg.startswith("<svg") and svg.endswith("</svg>")
    # One line a peak that shows, and the axis.
    assert svg.count("<line") == sum(r >= 0.1 for r in pattern.relative) + 1
    # A pattern of tens of thousands of peaks stays a small page.
    assert len(Formula("C2000H3000N500O600S10").isotopes(0.99)._repr_html_()) < 200_000


def test_exact_masses_of_a_batch_are_the_formulas_own():
    formulas = ["C8H10N4O2", "C6H12O6", "[13C]6H12O6", " NaCl", "SO4^2-"]
    for adduct in (None, "[M+H]+", "[M-H]-", "[2M+Na]+"):
        # An ion takes no adduct, nor NaCl [M-H]-.
        some = formulas if adduct is None else formulas[:3]
        got = st.exact_masses(some, adduct)
        one = [Formula(f.strip()).mz(adduct) if adduct else Formula(f.strip()).monoisotopic_mass for f in some]
        assert isinstance(got, numpy.ndarray) and got.tolist() == one
    masses = st.exact_masses(["H2O", "TcO4-", None, "Ca(OH"], errors="nan")
    assert masses[0] == Formula("H2O").monoisotopic_mass and numpy.isnan(masses[1:]).all()
    # The adduct is read once, before any formula: its own error.
    with pytest.raises(st.ParseError) as caught:
        st.exact_masses(["H2O", "Ca(OH"], "[M+Q]+")
    assert (caught.value.field, caught.value.offset, caught.value.index) == ("adduct", 3, None)
    with pytest.raises(st.ParseError) as caught:
        st.exact_masses(["C6H12O6", "NaCl"], "[M-H2O+H]+")
    assert caught.value.index == 1
    big = ["C6H12O6", "C8H10N4O2"] * 30000
    assert st.exact_masses(big, "[M+H]+", threads=4).tolist() == st.exact_masses(big, "[M+H]+", threads=1).tolist()


def test_compositions_as_a_table():
    symbols, values = st.compositions(["H2O", "C6H12O6", "Xx"], errors="nan", frame=False)
    assert symbols == ["C", "H", "O"] and values.shape == (3, 3)
    assert values[1].tolist() == [e.percent for e in Formula("C6H12O6").composition()]
    assert values[0, 0] == 0 and numpy.isnan(values[2]).all()
    symbols, counts = st.compositions(["NaCl", "H2O"], counts=True, frame=False)
    assert (symbols, counts.tolist()) == (["Cl", "H", "Na", "O"], [[1, 0, 1, 0], [0, 2, 0, 1]])
    pandas = pytest.importorskip("pandas")
    table = st.compositions(["H2O", "C6H12O6"], counts=True)
    assert isinstance(table, pandas.DataFrame) and table.loc[1].tolist() == [6, 12, 6]
    assert math.isnan(st.compositions(["H2O", None], errors="nan").loc[1, "O"])
