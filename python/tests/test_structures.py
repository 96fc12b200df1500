"""Formulas from names, SMILES, InChI and SD files, and the names of formulas,
as stoich reads and gives them."""

import io
import pathlib

import pytest

import stoichiometry as st

SDF = pathlib.Path(__file__).resolve().parents[2] / "tests" / "data" / "structures.sdf"


@pytest.mark.parametrize(
    "make, text, hill",
    [
        (st.Formula.from_name, "iron(III) sulfate", "Fe2O12S3"),
        (st.Formula.from_name, "Baking Soda", "CHNaO3"),
        (st.Formula.from_smiles, "CC(=O)[O-]", "C2H3O2^-"),
        (st.Formula.from_inchi, "InChI=1S/CH4/h1H4/i1+1", "[13C]H4"),
    ],
)
def test_formulas_from_names_and_structures(make, text, hill):
    assert make(text).hill == hill


def test_names_of_formulas():
    assert st.Formula("Fe2(SO4)3").name == "iron(III) sulfate"
    assert st.Formula("H2O").name == "water"
    assert st.Formula("C6H12O5").name is None


@pytest.mark.parametrize(
    "make, text, offset",
    [(st.Formula.from_name, "sodium sulfat", 7), (st.Formula.from_smiles, "CC(C", 2)],
)
def test_refused_as_stoich_refuses_them(make, text, offset):
    with pytest.raises(st.ParseError) as raised:
        make(text)
    assert raised.value.offset == offset


def test_read_sdf_yields_every_record_and_the_bad_one_with_its_error():
    records = list(st.read_sdf(SDF, id_field="ID"))
    assert [(r.number, r.id) for r in records] == [(1, "ETOH"), (2, "Q1"), (3, "NH4")]
    assert records[0].formula.hill == "C2H6O"
    assert records[1].formula is None and records[1].line == 19 and "no element" in records[1].error
    assert records[2].formula.charge == 1
    with open(SDF, encoding="utf-8") as f:
        assert [r.id for r in st.read_sdf(io.StringIO(f.read()))] == ["ethanol", "a query", "ammonium"]
