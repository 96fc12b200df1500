// Chemists' notation: text cut into runs and written in Unicode, and read
// back as what it was.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <stoichiometry/composition.h>
#include <stoichiometry/equation.h>
#include <stoichiometry/error.h>
#include <stoichiometry/formula.h>
#include <stoichiometry/notation.h>

#include "test_names.h"

namespace {

using stoich::RunKind;

// The runs written out: plain text as it is, a subscript in _{}, a
// superscript in ^{}.
std::string shown(const std::vector<stoich::Run>& runs) {
  std::string out;
  for (const stoich::Run& r : runs) {
    if (r.kind == RunKind::plain) {
      out += r.text;
    } else {
      out += (r.kind == RunKind::subscript ? "_{" : "^{") + r.text + "}";
    }
  }
  return out;
}

struct RunCase {
  const char* text;
  const char* runs;     // as shown() writes them
  const char* unicode;  // to_unicode
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.text; }

class NotationOut : public ::testing::TestWithParam<RunCase> {};

TEST_P(NotationOut, CutsIntoRunsAndWritesUnicode) {
  const RunCase& c = GetParam();
  const std::vector<stoich::Run> runs = stoich::notation_runs(c.text);
  EXPECT_EQ(shown(runs), c.runs);
  for (std::size_t i = 1; i < runs.size(); ++i) {
    EXPECT_NE(runs[i].kind, runs[i - 1].kind) << "neighbours of one kind at run " << i;
  }
  EXPECT_EQ(stoich::to_unicode(c.text), c.unicode);
  // The Unicode form gives the same runs, and so itself again.
  EXPECT_EQ(shown(stoich::notation_runs(c.unicode)), c.runs);
  EXPECT_EQ(stoich::to_unicode(c.unicode), c.unicode);
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, NotationOut,
    ::testing::Values(RunCase{"C6H12O6", "C_{6}H_{12}O_{6}", "C₆H₁₂O₆"},
                      RunCase{"NaCl", "NaCl", "NaCl"}, RunCase{"Ca(OH)2", "Ca(OH)_{2}", "Ca(OH)₂"},
                      RunCase{"K4[Fe(CN)6]", "K_{4}[Fe(CN)_{6}]", "K₄[Fe(CN)₆]"},
                      // The count of an adduct's part stays plain; every dot is the middle dot.
                      RunCase{"CuSO4.5H2O", "CuSO_{4}·5H_{2}O", "CuSO₄·5H₂O"},
                      RunCase{"CuSO4*5H2O", "CuSO_{4}·5H_{2}O", "CuSO₄·5H₂O"},
                      RunCase{"Na2CO3\u00B710H2O", "Na_{2}CO_{3}·10H_{2}O", "Na₂CO₃·10H₂O"},
                      RunCase{"2H2O", "2H_{2}O", "2H₂O"}),
    test_names::ByValue{});

INSTANTIATE_TEST_SUITE_P(
    Ions, NotationOut,
    ::testing::Values(RunCase{"SO4^2-", "SO_{4}^{2−}", "SO₄²⁻"},
                      RunCase{"Fe{3+}", "Fe^{3+}", "Fe³⁺"}, RunCase{"Fe^3+", "Fe^{3+}", "Fe³⁺"},
                      RunCase{"H+", "H^{+}", "H⁺"}, RunCase{"OH-", "OH^{−}", "OH⁻"},
                      RunCase{"MnO4-", "MnO_{4}^{−}", "MnO₄⁻"},
                      RunCase{"NH4+", "NH_{4}^{+}", "NH₄⁺"},
                      RunCase{"[Fe(CN)6]^4-", "[Fe(CN)_{6}]^{4−}", "[Fe(CN)₆]⁴⁻"},
                      RunCase{"e-", "e^{−}", "e⁻"}, RunCase{"e^-", "e^{−}", "e⁻"},
                      RunCase{"e{-}", "e^{−}", "e⁻"}, RunCase{"O4Tc^-", "O_{4}Tc^{−}", "O₄Tc⁻"}),
    test_names::ByValue{});

INSTANTIATE_TEST_SUITE_P(
    Equations, NotationOut,
    ::testing::Values(
        RunCase{"C3H8 + 5 O2 -> 3 CO2 + 4 H2O", "C_{3}H_{8} + 5 O_{2} → 3 CO_{2} + 4 H_{2}O",
                "C₃H₈ + 5 O₂ → 3 CO₂ + 4 H₂O"},
        RunCase{"MnO4- + 5 Fe^2+ + 8 H+ -> Mn^2+ + 5 Fe^3+ + 4 H2O",
                "MnO_{4}^{−} + 5 Fe^{2+} + 8 H^{+} → Mn^{2+} + 5 Fe^{3+} + 4 H_{2}O",
                "MnO₄⁻ + 5 Fe²⁺ + 8 H⁺ → Mn²⁺ + 5 Fe³⁺ + 4 H₂O"},
        RunCase{"H2+O2->H2O", "H_{2}+O_{2}→H_{2}O", "H₂+O₂→H₂O"},
        RunCase{"H++OH-->H2O", "H^{+}+OH^{−}→H_{2}O", "H⁺+OH⁻→H₂O"},
        RunCase{"O2-->O3", "O_{2}→O_{3}", "O₂→O₃"},
        RunCase{"2H2+O2=2H2O", "2H_{2}+O_{2}→2H_{2}O", "2H₂+O₂→2H₂O"},
        RunCase{"N2 + 3 H2 <=> 2 NH3", "N_{2} + 3 H_{2} ⇌ 2 NH_{3}", "N₂ + 3 H₂ ⇌ 2 NH₃"},
        RunCase{"N2 + 3 H2 <-> 2 NH3", "N_{2} + 3 H_{2} ⇌ 2 NH_{3}", "N₂ + 3 H₂ ⇌ 2 NH₃"},
        RunCase{"CuSO4·5H2O(s) → CuSO4(s) + 5 H2O(g)",
                "CuSO_{4}·5H_{2}O(s) → CuSO_{4}(s) + 5 H_{2}O(g)",
                "CuSO₄·5H₂O(s) → CuSO₄(s) + 5 H₂O(g)"},
        RunCase{"Fe^3+(aq) + e- -> Fe^2+(aq)", "Fe^{3+}(aq) + e^{−} → Fe^{2+}(aq)",
                "Fe³⁺(aq) + e⁻ → Fe²⁺(aq)"},
        // A state label ends the species: the "+" after it joins, and is no charge.
        RunCase{"Fe^6+(aq)+ 3 e- -> Fe^3+(aq)", "Fe^{6+}(aq)+ 3 e^{−} → Fe^{3+}(aq)",
                "Fe⁶⁺(aq)+ 3 e⁻ → Fe³⁺(aq)"}),
    test_names::ByValue{});

// Text that no reader takes still comes back whole, in runs.
INSTANTIATE_TEST_SUITE_P(Unreadable, NotationOut,
                         ::testing::Values(RunCase{"", "", ""}, RunCase{"Xx9^", "Xx_{9}^", "Xx₉^"},
                                           RunCase{"H2 O", "H_{2} O", "H₂ O"},
                                           RunCase{"[13C]O2", "[13C]O_{2}", "[13C]O₂"}),
                         test_names::ByValue{});

TEST(NotationOut, TextThatIsNotUtf8IsOnePlainRun) {
  const std::string bad = "H2\xFFO";
  const std::vector<stoich::Run> runs = stoich::notation_runs(bad);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, bad);
  EXPECT_EQ(runs[0].kind, RunKind::plain);
  EXPECT_EQ(stoich::to_unicode(bad), bad);
}

TEST(NotationOut, KindsHaveTheirNames) {
  EXPECT_STREQ(stoich::kind_name(RunKind::plain), "plain");
  EXPECT_STREQ(stoich::kind_name(RunKind::subscript), "subscript");
  EXPECT_STREQ(stoich::kind_name(RunKind::superscript), "superscript");
}

// ---------------------------------------------------------------------------
// Notation in: each Unicode form reads as exactly what its ASCII form means.

struct Meaning {
  const char* unicode;
  const char* ascii;
};

void PrintTo(const Meaning& c, std::ostream* os) { *os << c.unicode; }

class NotationIn : public ::testing::TestWithParam<Meaning> {};

TEST_P(NotationIn, FormulaMeansItsAsciiForm) {
  const Meaning& c = GetParam();
  const stoich::Species u = stoich::read_species(c.unicode, stoich::WeightTable::standard);
  const stoich::Species a = stoich::read_species(c.ascii, stoich::WeightTable::standard);
  EXPECT_EQ(u.counts, a.counts);
  EXPECT_EQ(u.charge, a.charge);
  EXPECT_EQ(stoich::summarize(c.unicode).formula, stoich::summarize(c.ascii).formula);
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, NotationIn,
    ::testing::Values(Meaning{"C₆H₁₂O₆", "C6H12O6"}, Meaning{"Ca(OH)₂", "Ca(OH)2"},
                      Meaning{"K₄[Fe(CN)₆]", "K4[Fe(CN)6]"}, Meaning{"SO₄²⁻", "SO4^2-"},
                      Meaning{"Fe³⁺", "Fe^3+"}, Meaning{"Fe¹⁰⁺", "Fe^10+"}, Meaning{"H⁺", "H^+"},
                      Meaning{"NH₄⁺", "NH4+"}, Meaning{"e⁻", "e-"},
                      Meaning{"[Fe(CN)₆]⁴⁻", "[Fe(CN)6]^4-"}, Meaning{"MnO₄\u2212", "MnO4-"},
                      // A superscript is a charge however it is joined: a sign
                      // after it in ASCII, or a superscript sign after a count.
                      Meaning{"Fe³+", "Fe^3+"}, Meaning{"Fe₃⁺", "Fe3^+"},
                      Meaning{"CuSO₄·5H₂O", "CuSO4*5H2O"}, Meaning{"CuSO₄•5H₂O", "CuSO4*5H2O"},
                      Meaning{"CuSO₄∙5H₂O", "CuSO4*5H2O"}, Meaning{"CuSO₄⋅5H₂O", "CuSO4*5H2O"},
                      // A dot of Unicode is never a decimal point.
                      Meaning{"C1•5H3", "C1*5H3"}),
    test_names::ByValue{});

struct EquationMeaning {
  const char* unicode;
  const char* ascii;  // with the arrow the reader keeps
};

void PrintTo(const EquationMeaning& c, std::ostream* os) { *os << c.unicode; }

class EquationNotationIn : public ::testing::TestWithParam<EquationMeaning> {};

TEST_P(EquationNotationIn, MeansItsAsciiForm) {
  const EquationMeaning& c = GetParam();
  const stoich::Equation u = stoich::read_equation(c.unicode, stoich::WeightTable::standard);
  const stoich::Equation a = stoich::read_equation(c.ascii, stoich::WeightTable::standard);
  EXPECT_EQ(u.arrow, a.arrow);
  ASSERT_EQ(u.terms.size(), a.terms.size());
  for (std::size_t k = 0; k < u.terms.size(); ++k) {
    SCOPED_TRACE(a.terms[k].text);
    EXPECT_EQ(u.terms[k].text, a.terms[k].text);
    EXPECT_EQ(u.terms[k].state, a.terms[k].state);
    EXPECT_EQ(u.terms[k].side, a.terms[k].side);
    EXPECT_EQ(u.terms[k].coefficient, a.terms[k].coefficient);
    EXPECT_EQ(u.terms[k].species.counts, a.terms[k].species.counts);
    EXPECT_EQ(u.terms[k].species.charge, a.terms[k].species.charge);
  }
  EXPECT_EQ(stoich::balance(u).text, stoich::balance(a).text);
}

INSTANTIATE_TEST_SUITE_P(
    Equations, EquationNotationIn,
    ::testing::Values(EquationMeaning{"C₃H₈ + O₂ → CO₂ + H₂O", "C3H8 + O2 → CO2 + H2O"},
                      EquationMeaning{"2 H₂ + O₂ = 2 H₂O", "2 H2 + O2 = 2 H2O"},
                      EquationMeaning{"Fe³⁺ + e⁻ ⟶ Fe²⁺", "Fe^3+ + e^- \u2192 Fe^2+"},
                      EquationMeaning{"H⁺+OH⁻⇌H₂O", "H^++OH^-\u21CCH2O"},
                      EquationMeaning{"MnO₄⁻ + Fe²⁺ + H⁺ → Mn²⁺ + Fe³⁺ + H₂O",
                                      "MnO4^- + Fe^2+ + H^+ → Mn^2+ + Fe^3+ + H2O"},
                      EquationMeaning{"CuSO₄•5H₂O(s) ⟶ CuSO₄(s) + H₂O(g)",
                                      "CuSO4·5H2O(s) → CuSO4(s) + H2O(g)"},
                      EquationMeaning{"Fe³⁺(aq) + e⁻ → Fe²⁺(aq)", "Fe^3+(aq) + e^- → Fe^2+(aq)"}),
    test_names::ByValue{});

TEST(AmountNotationIn, KeepsTheFormulaAsItsAsciiMeaning) {
  const stoich::Amount a = stoich::read_amount("H₂O=1.5g");
  EXPECT_EQ(a.formula, "H2O");
  EXPECT_EQ(a.value, 1.5);
  EXPECT_EQ(stoich::read_amount("SO₄²⁻=2mol").formula, "SO4^2-");
}

TEST(StateLabel, IsSplitOffAFormulaAsAnEquationTakesIt) {
  for (const char* label : {"s", "l", "g", "aq"}) {
    const std::string text = std::string("NaCl(") + label + ")";
    const stoich::Labelled l = stoich::split_state(text);
    EXPECT_EQ(l.formula, "NaCl");
    EXPECT_EQ(l.state, label);
  }
  // No label: the text whole, groups and all.
  for (const char* text : {"NaCl", "Ca(OH)2", "Fe(CO)5", "(aq)", "NaCl(aq", "NaCl(Aq)"}) {
    EXPECT_EQ(stoich::split_state(text).formula, text);
    EXPECT_EQ(stoich::split_state(text).state, "");
  }
  try {
    stoich::split_state("H₂O(x)");
    ADD_FAILURE() << "accepted";
  } catch (const stoich::input_error& e) {
    EXPECT_EQ(e.offset(), 3u);
    EXPECT_STREQ(e.what(),
                 "at position 4: an unknown state label \"(x)\": write (s), (l), (g) or (aq)");
  }
}

// ---------------------------------------------------------------------------
// Faults in text beyond ASCII: placed in characters, their reasons' own
// positions too; a byte that is not UTF-8 refused where it stands.

struct Fault {
  const char* name;
  std::string text;
  enum Reader { species, equation, composition } reader;
  std::size_t offset;  // characters from 0
  const char* reason;
};

void PrintTo(const Fault& c, std::ostream* os) { *os << c.name; }

class NotationFault : public ::testing::TestWithParam<Fault> {};

TEST_P(NotationFault, IsPlacedInCharacters) {
  const Fault& c = GetParam();
  try {
    switch (c.reader) {
      case Fault::species:
        stoich::read_species(c.text);
        break;
      case Fault::equation:
        stoich::read_equation(c.text);
        break;
      case Fault::composition:
        stoich::read_composition(c.text);
        break;
    }
    ADD_FAILURE() << "accepted: " << c.text;
  } catch (const stoich::input_error& e) {
    EXPECT_EQ(e.offset(), c.offset);
    EXPECT_EQ(e.reason(), c.reason);
    EXPECT_EQ(e.what(), "at position " + std::to_string(c.offset + 1) + ": " + c.reason);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, NotationFault,
    ::testing::Values(
        Fault{"UnknownAfterAMiddleDot", "CuSO4·5H2Xx", Fault::species, 9,
              "unknown element symbol \"Xx\""},
        Fault{"UnknownAfterSubscripts", "CuSO₄·5H₂Xx", Fault::species, 9,
              "unknown element symbol \"Xx\""},
        Fault{"StrayBracket", "C₆H₁₂O₆)", Fault::species, 7, "a ')' with no group open"},
        Fault{"BracketNamedByItsCharacter", "C₆H₅(OH]", Fault::species, 7,
              "a ']' that does not close the '(' at position 5"},
        Fault{"DotInAGroup", "K₄[Fe(CN)₆·H₂O]", Fault::species, 10,
              "a dot inside the '[' opened at position 3"},
        Fault{"ChargeInAGroup", "K₄[Fe(CN)₆⁴⁻]", Fault::species, 10,
              "a charge inside the '[' opened at position 3"},
        // The ambiguity of the ASCII forms stays theirs.
        Fault{"CountAndChargeRunTogether", "Fe₃+", Fault::species, 2,
              "\"Fe3+\": a count and a charge run together; write Fe^3+ for a charge of 3+, or "
              "Fe3^+ for a charge of 1+"},
        Fault{"ChargeAfterACharge", "Fe⁺³", Fault::species, 3,
              "an unexpected '³' (U+00B3) after the charge"},
        // A fault at a character the reading rewrote names it as written.
        Fault{"SignAfterACharge", "Fe²⁺⁺", Fault::species, 4,
              "an unexpected '⁺' (U+207A) after the charge"},
        Fault{"CharacterNamed", "H₂O✓", Fault::species, 3, "an unexpected '✓' (U+2713)"},
        Fault{"NotUtf8", "H₂\xFFO", Fault::species, 2, "byte 0xFF, which is not UTF-8"},
        Fault{"CutShort", "H₂O\xE2\x82", Fault::species, 3, "byte 0xE2, which is not UTF-8"},
        Fault{"Overlong", "\xC0\xAF", Fault::species, 0, "byte 0xC0, which is not UTF-8"},
        Fault{"Surrogate", "H\xED\xA0\x80", Fault::species, 1, "byte 0xED, which is not UTF-8"},
        Fault{"StrayContinuation", "H\x80", Fault::species, 1, "byte 0x80, which is not UTF-8"},
        Fault{"UnknownInAnEquation", "H₂ + O₂ → H₂Xx", Fault::equation, 12,
              "unknown element symbol \"Xx\""},
        Fault{"SecondArrow", "H₂ ⟶ H₂ → H₂", Fault::equation, 8,
              "a second arrow: an equation has one"},
        Fault{"NotUtf8InAnEquation", "H₂ + O₂ → \xFF", Fault::equation, 10,
              "byte 0xFF, which is not UTF-8"},
        Fault{"ShareAfterAWord", "C=40 Ḣ=1", Fault::composition, 5, "unknown element symbol \"Ḣ\""},
        // A share takes no chemists' forms: a subscript digit is no digit there.
        Fault{"SubscriptInAShare", "C=4₀", Fault::composition, 3,
              "an unexpected '₀' (U+2080) in the number"},
        Fault{"NotUtf8InAShare", "C=40 \xFF", Fault::composition, 5,
              "byte 0xFF, which is not UTF-8"}),
    [](const ::testing::TestParamInfo<Fault>& fault) { return std::string(fault.param.name); });

TEST(Characters, CountUtf8SequencesAndEveryOtherByte) {
  EXPECT_EQ(stoich::characters(""), 0u);
  EXPECT_EQ(stoich::characters("H2O"), 3u);
  EXPECT_EQ(stoich::characters("H₂O"), 3u);
  EXPECT_EQ(stoich::characters("\xF0\x9F\x98\x80"), 1u);
  EXPECT_EQ(stoich::characters("a\xFF\x80z"), 4u);
  EXPECT_EQ(stoich::character_length("₂", 0), 3u);
  EXPECT_EQ(stoich::character_length("\xE2\x82", 0), 1u);
}

// What is written in Unicode reads back as the ASCII it came from.
TEST(NotationRoundTrip, UnicodeReadsAsTheAscii) {
  for (const char* text : {"C6H12O6", "CuSO4.5H2O", "[Fe(CN)6]^4-", "NH4+", "e-", "Fe{3+}",
                           "Na2CO3*10H2O", "((CH3)3C)2O"}) {
    const stoich::Species a = stoich::read_species(text, stoich::WeightTable::standard);
    const stoich::Species u =
        stoich::read_species(stoich::to_unicode(text), stoich::WeightTable::standard);
    EXPECT_EQ(u.counts, a.counts) << text;
    EXPECT_EQ(u.charge, a.charge) << text;
  }
}

}  // namespace
