"""What the module refuses: the class, the calculator's message with its
caret line, the place in characters, the code and what it names."""

import pytest

import stoichiometry as st
from conftest import stoich_error

# call, stoich's subcommand and operands, class, code, offset in characters
REFUSED = [
    (lambda: st.Formula("Ca(OH"), ("mass", "Ca(OH"), st.ParseError, "syntax", 2),
    (lambda: st.Formula("Fe3+"), ("mass", "Fe3+"), st.ParseError, "syntax", 2),
    (lambda: st.Formula("C1.5H3"), ("mass", "C1.5H3"), st.ParseError, "syntax", 2),
    (lambda: st.Formula("Xx2"), ("mass", "Xx2"), st.ParseError, "unknown-element", 0),
    # The middle dot is two bytes: the place counts characters.
    (lambda: st.Formula("CuSO4·5H2O)"), ("mass", "CuSO4·5H2O)"), st.ParseError, "syntax", 10),
    (lambda: st.Formula("C₆H₁₂Xx"), ("mass", "C₆H₁₂Xx"), st.ParseError, "unknown-element", 5),
    (lambda: st.balance("H₂ + O₂ → H₂O →"), ("balance", "H₂ + O₂ → H₂O →"), st.ParseError, "syntax", 14),
    (lambda: st.Formula("RaCl2", weights="original"), ("mass", "--weights", "original", "RaCl2"), st.ParseError, "unknown-element", 0),
    (lambda: st.Formula(""), ("mass", ""), st.ParseError, "syntax", None),
    (lambda: st.balance("H2 + O2 - > H2O"), ("balance", "H2 + O2 - > H2O"), st.ParseError, "syntax", 8),
    (lambda: st.balance("NaCl + H2O -> NaOH + Cl2"), ("balance", "NaCl + H2O -> NaOH + Cl2"), st.BalanceError, "no-solution", None),
    (lambda: st.balance("H2 + O2 -> H2O + H2O2"), ("balance", "H2 + O2 -> H2O + H2O2"), st.BalanceError, "several-reactions", None),
    (lambda: st.balance("KClO3 + MnO2 -> KCl + O2"), ("balance", "KClO3 + MnO2 -> KCl + O2"), st.BalanceError, "zero", None),
    (lambda: st.balance("CH4 + H2O -> CO2 + O2"), ("balance", "CH4 + H2O -> CO2 + O2"), st.BalanceError, "wrong-side", None),
    (lambda: st.balance("H9223372036854775808 -> H"), ("balance", "H9223372036854775808 -> H"), st.BalanceError, "overflow", None),
    (lambda: st.empirical("C=40.0 Xx=6.71"), ("empirical", "C=40.0 Xx=6.71"), st.ParseError, "unknown-element", 7),
    (lambda: st.empirical("C=40.0 C=6.71"), ("empirical", "C=40.0 C=6.71"), st.ParseError, "duplicate", 7),
    (lambda: st.empirical("C=50 H=50", molar_mass=1000), ("empirical", "--molar-mass", "1000", "C=50 H=50"), st.NoFitError, "no-fit", None),
    (lambda: st.analysis("C6H12O6 N=1.0"), ("analysis", "C6H12O6 N=1.0"), st.ParseError, None, None),
    (lambda: st.solution("NaCl·H₂Xx 5.844g 500mL"), ("solution", "NaCl·H₂Xx 5.844g 500mL"), st.ParseError, "unknown-element", 7),
    (lambda: st.solution("H₂O 5.844g"), ("solution", "H₂O 5.844g"), st.ParseError, "syntax", 10),
    (lambda: st.dilution("12.0M 0.500M"), ("solution", "--dilute", "12.0M 0.500M"), st.ParseError, "syntax", 12),
]


@pytest.mark.parametrize("call, command, cls, code, offset", REFUSED)
def test_refused_as_stoich_refuses(call, command, cls, code, offset):
    with pytest.raises(cls) as caught:
        call()
    e = caught.value
    assert isinstance(e, ValueError) and isinstance(e, st.StoichiometryError)
    # Each face names its own way to choose the other table.
    assert str(e) == stoich_error(*command).replace("use --weights standard", 'use weights="standard"')
    if code is not None:
        assert e.code == code
    assert e.offset == offset
    assert e.reason in str(e)


def test_balance_errors_name_the_species_as_stoich_json_does():
    cases = {
        "H2 + O2 -> H2O + H2O2": ("several-reactions", ["2 H2 + O2 -> 2 H2O", "H2 + O2 -> H2O2"]),
        "KClO3 + MnO2 -> KCl + O2": ("zero", ["MnO2"]),
        "CH4 + H2O -> CO2 + O2": ("wrong-side", ["H2O", "O2"]),
        "H2 + O2 - > H2O": ("syntax", []),
    }
    for equation, (kind, species) in cases.items():
        with pytest.raises(st.StoichiometryError) as caught:
            st.balance(equation)
        assert (caught.value.kind, caught.value.species) == (kind, species)


def test_yield_errors_point_into_their_own_text():
    with pytest.raises(st.ParseError) as caught:
        st.yields("C3H8 + O2 -> CO2 + H2O", "C3H8=10g CO2=5g")
    e = caught.value
    assert (e.field, e.text, e.code) == ("amounts", "C3H8=10g CO2=5g", "bad-amount")
    assert e.text[e.offset :].startswith("CO2")
    with pytest.raises(st.ParseError) as caught:
        st.yields("C3H8 + Q2 -> CO2", "C3H8=10g")
    assert (caught.value.field, caught.value.offset) == ("equation", 7)
    with pytest.raises(st.ParseError) as caught:
        st.yields("C3H8 + O2 -> CO2 + H2O", {"O2": (-1.0, "g")})
    assert caught.value.text == "O2=-1.0g"
    for options, field, offset in (
        ({"actual": "NH3=1xx"}, "actual", 5),
        ({"actual": "N2=1g"}, "actual", 0),
        ({"gas_state": "25C"}, "gas_state", 3),
    ):
        with pytest.raises(st.ParseError) as caught:
            st.yields("N2 + 3 H2 -> 2 NH3", "N2=1g H2=1L@STP", **options)
        e = caught.value
        assert (e.field, e.text, e.offset) == (field, next(iter(options.values())), offset)


def test_exact_masses_refuse_in_their_own_text():
    with pytest.raises(st.ParseError) as caught:
        st.Formula("C8H10N4O2").mz("[M+Q]+")
    e = caught.value
    assert (e.field, e.text, e.offset, e.code) == ("adduct", "[M+Q]+", 3, "unknown-element")
    # stoich takes the adduct as an option: a usage error there.
    assert str(e) == 'at position 4: unknown element symbol "Q"\n  [M+Q]+\n     ^'
    with pytest.raises(st.ParseError) as caught:
        st.Formula("TcO4-").monoisotopic_mass
    assert (caught.value.field, caught.value.offset, caught.value.code) == ("formula", None, "bad-value")
    assert str(caught.value) == stoich_error("exact", "TcO4-")
    with pytest.raises(st.ParseError):
        st.Formula("H2O").isotopes(coverage=1.5)
    with pytest.raises(st.ParseError):
        st.Formula("H2O").mz("[M-Cl]-")


def test_formula_searches_refuse_in_their_own_text():
    for call, field, text, offset in (
        (lambda: st.formulas_for_mass("19x"), "mz", "19x", 2),
        (lambda: st.formulas_for_mass(195.0877, adduct="[M+Q]+"), "adduct", "[M+Q]+", 3),
        (lambda: st.formulas_for_mass(195.0877, elements="C0-5Q"), "elements", "C0-5Q", 4),
        (lambda: st.formulas_for_mass(195.0877, peaks="195:x"), "peaks", "195:x", 4),
    ):
        with pytest.raises(st.ParseError) as caught:
            call()
        e = caught.value
        assert (e.field, e.text, e.offset) == (field, text, offset), str(e)
    with pytest.raises(st.ParseError) as caught:
        st.formulas_for_mass([195.0877, "x"])
    assert caught.value.index == 1
    with pytest.raises(ValueError):
        st.formulas_for_mass(195.0877, ppm=5, mda=2)


def test_arguments_of_the_wrong_kind():
    with pytest.raises(ValueError, match="weights must be"):
        st.Formula("H2O", weights="iupac")
    with pytest.raises(TypeError):
        st.Formula(18)
    with pytest.raises(TypeError):
        st.empirical({"C": "40", "H": None})
    with pytest.raises(st.ParseError):
        st.empirical("C=40.0 H=6.71", tolerance=0.5)
    with pytest.raises(st.ParseError):
        st.empirical({"C": float("nan"), "H": 6.71})


def test_kinds_as_stoich_json_gives_them():
    from conftest import stoich_json

    balances = ["H2 + O2 - > H2O", "NaCl + H2O -> NaOH + Cl2", "H2 + O2 -> H2O + H2O2", "CH4 + H2O -> CO2 + O2"]
    for equation, e in zip(balances, stoich_json("balance", balances)):
        with pytest.raises(st.StoichiometryError) as caught:
            st.balance(equation)
        assert (caught.value.kind, caught.value.species) == (e["error"]["kind"], e["error"]["species"])
    # An amount the equation cannot take has a place: "syntax", as for text.
    yields = [("C3H8 + O2 -> CO2 + H2O", "C3H8=10g CO2=5g"), ("H2 + O2 -> H2O + H2O2", "H2=1g")]
    for (equation, amounts), e in zip(yields, stoich_json("yield", [f"{q} {a}".strip() for q, a in yields])):
        with pytest.raises(st.StoichiometryError) as caught:
            st.yields(equation, amounts)
        assert (caught.value.kind, caught.value.species) == (e["error"].get("kind"), e["error"].get("species", []))
