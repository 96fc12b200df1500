#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <stoichiometry/amount.h>
#include <stoichiometry/equation.h>
#include <stoichiometry/formula.h>

namespace {

using stoich::errc;
using stoich::Role;

// ---------------------------------------------------------------------------
// Balancing

struct BalanceCase {
  const char* name;
  const char* equation;
  const char* balanced;
  std::vector<std::int64_t> coefficients;
};

void PrintTo(const BalanceCase& c, std::ostream* os) { *os << c.equation; }

class Balancing : public ::testing::TestWithParam<BalanceCase> {};

TEST_P(Balancing, GivesTheSmallestWholeCoefficients) {
  const BalanceCase& c = GetParam();
  const stoich::Balanced result = stoich::balance(c.equation);
  EXPECT_EQ(result.text, c.balanced) << c.equation;
  EXPECT_EQ(result.coefficients, c.coefficients) << c.equation;
  // The text written reads back as an equation that balances as written.
  EXPECT_TRUE(stoich::is_balanced(stoich::read_equation(result.text))) << result.text;
  EXPECT_EQ(stoich::balance(result.text).text, result.text) << "balancing again changes it";
}

INSTANTIATE_TEST_SUITE_P(
    Equations, Balancing,
    ::testing::Values(
        BalanceCase{
            "Propane", "C3H8 + O2 -> CO2 + H2O", "C3H8 + 5 O2 -> 3 CO2 + 4 H2O", {1, 5, 3, 4}},
        BalanceCase{"NoBlanks", "H2+O2->H2O", "2 H2 + O2 -> 2 H2O", {2, 1, 2}},
        BalanceCase{
            "ChargesBeforeJoiningPlus", "H++OH-\u2192H2O", "H+ + OH- \u2192 H2O", {1, 1, 1}},
        BalanceCase{"Neutralisation", "H+ + OH- -> H2O", "H+ + OH- -> H2O", {1, 1, 1}},
        BalanceCase{"WrittenCoefficientsReplaced",
                    "4 H2(g) + 3O2(g) <=> H2O(l)",
                    "2 H2(g) + O2(g) <=> 2 H2O(l)",
                    {2, 1, 2}},
        BalanceCase{"PermanganateInAcid",
                    "MnO4- + Fe^2+ + H+ -> Mn^2+ + Fe^3+ + H2O",
                    "MnO4- + 5 Fe^2+ + 8 H+ -> Mn^2+ + 5 Fe^3+ + 4 H2O",
                    {1, 5, 8, 1, 5, 4}},
        BalanceCase{"PermanganateInBase",
                    "MnO4- + I- + H2O -> MnO2 + I2 + OH-",
                    "2 MnO4- + 6 I- + 4 H2O -> 2 MnO2 + 3 I2 + 8 OH-",
                    {2, 6, 4, 2, 3, 8}},
        BalanceCase{"HalfReactionWithElectrons",
                    "Cr2O7^2- + H+ + e- -> Cr^3+ + H2O",
                    "Cr2O7^2- + 14 H+ + 6 e- -> 2 Cr^3+ + 7 H2O",
                    {1, 14, 6, 2, 7}},
        BalanceCase{"ElectronsAsProducts", "H2 -> H+ + e-", "H2 -> 2 H+ + 2 e-", {1, 2, 2}},
        BalanceCase{"ChargesInBraces", "Fe{3+}+e{-}=Fe{2+}", "Fe{3+} + e{-} = Fe{2+}", {1, 1, 1}},
        BalanceCase{"ComplexIon",
                    "[Fe(CN)6]^4- + MnO4- + H+ -> Fe^3+ + CO2 + NO3- + Mn^2+ + H2O",
                    "5 [Fe(CN)6]^4- + 61 MnO4- + 188 H+ -> 5 Fe^3+ + 30 CO2 + 30 NO3- + 61 Mn^2+ + "
                    "94 H2O",
                    {5, 61, 188, 5, 30, 30, 61, 94}},
        BalanceCase{"Hydrate",
                    "CuSO4\u00B75H2O(s) \u2192 CuSO4(s) + H2O(g)",
                    "CuSO4\u00B75H2O(s) \u2192 CuSO4(s) + 5 H2O(g)",
                    {1, 1, 5}},
        BalanceCase{"AmmoniumDichromate",
                    "(NH4)2Cr2O7 -> Cr2O3 + N2 + H2O",
                    "(NH4)2Cr2O7 -> Cr2O3 + N2 + 4 H2O",
                    {1, 1, 1, 4}},
        BalanceCase{"Fat",
                    "C57H110O6 + O2 --> CO2 + H2O",
                    "2 C57H110O6 + 163 O2 --> 114 CO2 + 110 H2O",
                    {2, 163, 114, 110}},
        BalanceCase{"Toluene",
                    "C6H5CH3 + KMnO4 + H2SO4 = C6H5COOH + K2SO4 + MnSO4 + H2O",
                    "5 C6H5CH3 + 6 KMnO4 + 9 H2SO4 = 5 C6H5COOH + 3 K2SO4 + 6 MnSO4 + 14 H2O",
                    {5, 6, 9, 5, 3, 6, 14}},
        BalanceCase{"Ferrocyanide",
                    "K4Fe(CN)6 + KMnO4 + H2SO4 -> KHSO4 + Fe2(SO4)3 + MnSO4 + HNO3 + CO2 + H2O",
                    "10 K4Fe(CN)6 + 122 KMnO4 + 299 H2SO4 -> 162 KHSO4 + 5 Fe2(SO4)3 + 122 MnSO4 "
                    "+ 60 HNO3 + 60 CO2 + 188 H2O",
                    {10, 122, 299, 162, 5, 122, 60, 60, 188}},
        BalanceCase{"Thiocyanate",
                    "K4Fe(SCN)6 + K2Cr2O7 + H2SO4 <-> Fe2(SO4)3 + Cr2(SO4)3 + CO2 + H2O + K2SO4 "
                    "+ KNO3",
                    "6 K4Fe(SCN)6 + 97 K2Cr2O7 + 355 H2SO4 <-> 3 Fe2(SO4)3 + 97 Cr2(SO4)3 + 36 "
                    "CO2 + 355 H2O + 91 K2SO4 + 36 KNO3",
                    {6, 97, 355, 3, 97, 36, 355, 91, 36}},
        BalanceCase{"ElevenBits",
                    "[Cr(N2H4CO)6]4[Cr(CN)6]3 + KMnO4 + H2SO4 \u21CC K2Cr2O7 + MnSO4 + CO2 + KNO3 "
                    "+ K2SO4 + H2O",
                    "10 [Cr(N2H4CO)6]4[Cr(CN)6]3 + 1176 KMnO4 + 1399 H2SO4 \u21CC 35 K2Cr2O7 + "
                    "1176 MnSO4 + 420 CO2 + 660 KNO3 + 223 K2SO4 + 1879 H2O",
                    {10, 1176, 1399, 35, 1176, 420, 660, 223, 1879}},
        BalanceCase{"LargestCoefficient",
                    "H9223372036854775807 -> H",
                    "H9223372036854775807 -> 9223372036854775807 H",
                    {1, INT64_MAX}},
        BalanceCase{"SameOnBothSides", "e- -> e-", "e- -> e-", {1, 1}}),
    [](const ::testing::TestParamInfo<BalanceCase>& case_info) {
      return std::string(case_info.param.name);
    });

// ---------------------------------------------------------------------------
// Why there is no single answer

struct FailureCase {
  const char* name;
  const char* equation;
  errc code;
  std::vector<std::string> names;
  const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.equation; }

class NoSingleAnswer : public ::testing::TestWithParam<FailureCase> {};

TEST_P(NoSingleAnswer, SaysWhichCaseItIs) {
  const FailureCase& c = GetParam();
  try {
    const stoich::Balanced result = stoich::balance(c.equation);
    ADD_FAILURE() << c.equation << " balanced as " << result.text;
  } catch (const stoich::no_answer& e) {
    EXPECT_EQ(e.code(), c.code) << c.equation;
    EXPECT_EQ(e.names(), c.names) << c.equation;
    EXPECT_STREQ(e.what(), c.message) << c.equation;
    EXPECT_EQ(e.reason(), c.message) << c.equation;
    EXPECT_FALSE(e.offset()) << c.equation;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Equations, NoSingleAnswer,
    ::testing::Values(
        FailureCase{"NoSolution",
                    "NaCl + H2O -> NaOH + Cl2",
                    errc::no_solution,
                    {},
                    "no solution: only coefficients of 0 conserve every element"},
        FailureCase{"OnlyTheChargeForbidsIt",
                    "Fe^2+ -> Fe^3+",
                    errc::no_solution,
                    {},
                    "no solution: the elements can be conserved, but not together with "
                    "the charge"},
        FailureCase{"ChargeAndElements",
                    "Fe^2+ -> Cu^2+",
                    errc::no_solution,
                    {},
                    "no solution: only coefficients of 0 conserve every element and the "
                    "charge"},
        FailureCase{"TwoReactions",
                    "H2 + O2 -> H2O + H2O2",
                    errc::several_reactions,
                    {"2 H2 + O2 -> 2 H2O", "H2 + O2 -> H2O2"},
                    "several independent reactions: the equation combines 2 of them, "
                    "such as \"2 H2 + O2 -> 2 H2O\" and \"H2 + O2 -> H2O2\""},
        FailureCase{"TakesNoPart",
                    "KClO3 + MnO2 -> KCl + O2",
                    errc::zero,
                    {"MnO2"},
                    "MnO2 must have coefficient 0: it takes no part in the reaction"},
        FailureCase{"TwoTakeNoPart",
                    "H2 + Ar + O2 -> H2O + Ne",
                    errc::zero,
                    {"Ar", "Ne"},
                    "Ar and Ne must have coefficient 0: they take no part in the reaction"},
        FailureCase{"TwoOnTheWrongSide",
                    "CH4 + H2O -> CO2 + O2",
                    errc::wrong_side,
                    {"H2O", "O2"},
                    "H2O and O2 are on the wrong side: the reaction is CH4 + 2 O2 -> CO2 "
                    "+ 2 H2O"},
        FailureCase{"OneOnTheWrongSide",
                    "H2O + H2(g) -> O2",
                    errc::wrong_side,
                    {"H2"},
                    "H2 is on the wrong side: the reaction is 2 H2O -> O2 + 2 H2(g)"},
        FailureCase{"CoefficientBeyond63Bits",
                    "H9223372036854775808 -> H",
                    errc::overflow,
                    {"H"},
                    "the coefficient of H would be beyond 2^63 - 1"},
        FailureCase{"WorkingBeyond127Bits",
                    "H4611686018427387904O3 + H3O4611686018427387903 -> H2O",
                    errc::overflow,
                    {},
                    "the working numbers grow beyond 127 bits"}),
    [](const ::testing::TestParamInfo<FailureCase>& case_info) {
      return std::string(case_info.param.name);
    });

TEST(NoSingleAnswer, IsADomainError) {
  EXPECT_THROW(stoich::balance("H2 + O2 -> H2O + H2O2"), std::domain_error);
  EXPECT_THROW(stoich::balance("H2 + O2 - > H2O"), std::invalid_argument);
}

// ---------------------------------------------------------------------------
// Reading

TEST(ReadEquation, KeepsEachSpeciesAsWritten) {
  const std::string text = " 2Fe^3+(aq) + Sn{2+} \u2192 2 Fe^2+(aq)+Sn^4+ ";
  const stoich::Equation eq = stoich::read_equation(text);
  EXPECT_EQ(eq.arrow, "\u2192");
  ASSERT_EQ(eq.terms.size(), 4u);
  const struct {
    const char* text;
    const char* state;
    stoich::Side side;
    std::int64_t coefficient;
    std::int64_t charge;
    std::size_t offset;  // in characters: the arrow is one
  } expected[] = {{"Fe^3+", "aq", stoich::Side::reactant, 2, 3, 2},
                  {"Sn{2+}", "", stoich::Side::reactant, 0, 2, 14},
                  {"Fe^2+", "aq", stoich::Side::product, 2, 2, 25},
                  {"Sn^4+", "", stoich::Side::product, 0, 4, 35}};
  for (std::size_t k = 0; k < eq.terms.size(); ++k) {
    const stoich::Term& t = eq.terms[k];
    SCOPED_TRACE(expected[k].text);
    EXPECT_EQ(t.text, expected[k].text);
    EXPECT_EQ(t.offset, expected[k].offset);
    // Past the arrow, its three bytes count as one character.
    const std::size_t byte = t.offset < 21 ? t.offset : t.offset + 2;
    EXPECT_EQ(text.substr(byte, t.text.size()), t.text) << "offset " << t.offset;
    EXPECT_EQ(t.state, expected[k].state);
    EXPECT_EQ(t.side, expected[k].side);
    EXPECT_EQ(t.coefficient, expected[k].coefficient);
    EXPECT_EQ(t.species.charge, expected[k].charge);
  }
  EXPECT_EQ(eq.terms[3].species.counts, (std::map<std::string, std::uint64_t>{{"Sn", 1}}));
  EXPECT_TRUE(stoich::is_balanced(eq));
}

TEST(ReadEquation, ChecksTheCoefficientsAsWritten) {
  const auto balanced = [](const char* text) {
    return stoich::is_balanced(stoich::read_equation(text));
  };
  EXPECT_TRUE(balanced("2 H2 + O2 -> 2 H2O"));
  EXPECT_TRUE(balanced("4 H2 + 2 O2 -> 4 H2O")) << "a common factor still balances";
  EXPECT_FALSE(balanced("H2 + O2 -> H2O"));
  EXPECT_TRUE(balanced("Fe^3+ + e- -> Fe^2+"));
  EXPECT_FALSE(balanced("Fe^3+ -> Fe^2+")) << "the elements balance, the charge does not";
  EXPECT_TRUE(balanced("H2 + O2 -> H2O2"));
}

struct BadEquation {
  const char* name;
  const char* text;
  const char* message;
  errc code = errc::syntax;
};

void PrintTo(const BadEquation& c, std::ostream* os) { *os << c.text; }

class ReadBadEquation : public ::testing::TestWithParam<BadEquation> {};

TEST_P(ReadBadEquation, IsRefusedWithWhatAndWhere) {
  const BadEquation& c = GetParam();
  try {
    stoich::read_equation(c.text);
    ADD_FAILURE() << "accepted: " << c.text;
  } catch (const stoich::input_error& e) {
    EXPECT_STREQ(e.what(), c.message) << c.text;
    EXPECT_EQ(e.code(), c.code) << c.text;
    ASSERT_TRUE(e.offset()) << c.text;
    EXPECT_EQ("at position " + std::to_string(*e.offset() + 1) + ": " + e.reason(), e.what());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Equations, ReadBadEquation,
    ::testing::Values(
        BadEquation{"Empty", "", "at position 1: a missing species"},
        BadEquation{"NoArrow", "H2 + O2",
                    "at position 8: no arrow: write the reactants, then ->, =, <=> "
                    "or another arrow, then the products"},
        BadEquation{"TwoArrows", "H2 -> H2 = H2",
                    "at position 10: a second arrow: an equation has one"},
        BadEquation{"NoReactants", " -> H2", "at position 2: no species before the arrow"},
        BadEquation{"NoProducts", "H2 ->  ", "at position 4: no species after the arrow"},
        BadEquation{"LeadingPlus", "+ H2 -> H2", "at position 1: a '+' with no species before it"},
        BadEquation{"DanglingPlus", "H2 + -> H2", "at position 4: a '+' with no species after it"},
        BadEquation{"MissingPlus", "H2 O2 -> H2O2",
                    "at position 4: a species with no '+' or arrow before it"},
        BadEquation{"SplitArrow", "Na - > Na", "at position 4: an unexpected '-'"},
        BadEquation{"CoefficientZero", "0 H2 -> H2", "at position 1: a coefficient of 0"},
        BadEquation{"LeadingZero", "H2 + 02 O2 -> H2O2",
                    "at position 6: a coefficient with a leading zero"},
        BadEquation{"DecimalCoefficient", "H2 + 0.5 O2 -> H2O",
                    "at position 6: a decimal coefficient: coefficients are whole "
                    "numbers"},
        BadEquation{"HalfCoefficient", "H2 + 1.5O2 -> H2O",
                    "at position 6: a decimal coefficient: coefficients are whole "
                    "numbers"},
        BadEquation{"HugeCoefficient", "9223372036854775808 H2 -> H2",
                    "at position 1: a coefficient too large to hold"},
        BadEquation{"TwoCoefficients", "2 3H2 -> H6",
                    "at position 3: a second coefficient: write one number before a "
                    "species"},
        BadEquation{"CoefficientAlone", "H2 -> 2 ",
                    "at position 7: a coefficient with no species after it"},
        BadEquation{"UnknownState", "Fe(c) -> Fe",
                    "at position 3: an unknown state label \"(c)\": write (s), (l), "
                    "(g) or (aq)"},
        BadEquation{"StateAfterBlank", "H2O (l) -> H2O",
                    "at position 5: a state label with a blank before it: write it "
                    "right after the species, as H2O(l)"},
        BadEquation{"AfterState", "H2O(l)2 -> H2O",
                    "at position 7: an unexpected '2' after the state label"},
        BadEquation{"FaultInASpecies", "H2 + Fe3+ -> Fe",
                    "at position 8: \"Fe3+\": a count and a charge run together; "
                    "write Fe^3+ for a charge of 3+, or Fe3^+ for a charge of 1+"},
        BadEquation{"UnknownSymbol", "H2 -> Xy",
                    "at position 7: unknown element "
                    "symbol \"Xy\"",
                    errc::unknown_element},
        BadEquation{"ChargeOrArrow", "OH-->H2O",
                    "at position 3: a charge and an arrow run together: write "
                    "\"OH- ->\" for OH- or \"OH -->\" for OH"},
        BadEquation{"UnexpectedByte", "H2 -> H2 ; O2", "at position 10: an unexpected ';'"}),
    [](const ::testing::TestParamInfo<BadEquation>& case_info) {
      return std::string(case_info.param.name);
    });

TEST(ReadEquation, ArrowRunTogetherWithASignReadsTheOnlyWay) {
  // Neither "O2-" nor "Ag+-" is a species, so "-->" after them is the arrow;
  // "Cl-->" could be Cl- and "->" or Cl and "-->", and is refused.
  EXPECT_EQ(stoich::balance("H2+O2-->H2O").text, "2 H2 + O2 --> 2 H2O");
  EXPECT_EQ(stoich::balance("Cu+Ag+-->Cu^2++Ag").text, "Cu + 2 Ag+ --> Cu^2+ + 2 Ag");
  EXPECT_THROW(stoich::balance("Ag+ + Cl-->AgCl"), stoich::input_error);
}

TEST(ReadEquation, ErrorsNameNoRoutine) {
  // Whether it came through balance, yields or read_equation, the message
  // is the same: no routine's name, which means nothing to a user.
  const auto message = [](auto&& call) {
    try {
      call();
    } catch (const stoich::input_error& e) {
      EXPECT_EQ(e.offset(), 6u);
      EXPECT_EQ(e.code(), errc::unknown_element);
      return std::string(e.what());
    }
    return std::string("accepted");
  };
  const std::string expected = "at position 7: unknown element symbol \"Q\"";
  EXPECT_EQ(message([] { stoich::read_equation("H2 -> Q"); }), expected);
  EXPECT_EQ(message([] { stoich::balance("H2 -> Q"); }), expected);
  EXPECT_EQ(message([] { stoich::yields("H2 -> Q", {stoich::read_amount("H2=1g")}); }), expected);
}

TEST(ReadEquation, ManySpeciesInLinearTime) {
  // 20000 species: the reader and the elimination grow with the number of
  // species only, the rows being at most the elements and the charge.
  std::string text = "H2";
  for (int k = 0; k < 20000; ++k) text += " + H2";
  text += " -> H4";
  try {
    stoich::balance(text);
    ADD_FAILURE() << "balanced";
  } catch (const stoich::no_answer& e) {
    EXPECT_EQ(e.code(), errc::several_reactions);
    EXPECT_EQ(e.names().size(), 20001u);
  }
}

// ---------------------------------------------------------------------------
// Amounts

TEST(ReadAmount, ReadsGramsAndMoles) {
  const stoich::Amount grams = stoich::read_amount("C3H8=10g");
  EXPECT_EQ(grams.formula, "C3H8");
  EXPECT_EQ(grams.value, 10.0);
  EXPECT_EQ(grams.unit, stoich::Unit::grams);
  const stoich::Amount moles = stoich::read_amount("Fe^3+=2.5e-3mol");
  EXPECT_EQ(moles.formula, "Fe^3+");
  EXPECT_EQ(moles.value, 2.5e-3);
  EXPECT_EQ(moles.unit, stoich::Unit::moles);
  EXPECT_EQ(stoich::read_amount("O2=0.1g").value, 0.1) << "the nearest double";
}

class ReadBadAmount : public ::testing::TestWithParam<BadEquation> {};

TEST_P(ReadBadAmount, IsRefusedWithWhatAndWhere) {
  const BadEquation& c = GetParam();
  try {
    stoich::read_amount(c.text);
    ADD_FAILURE() << "accepted: " << c.text;
  } catch (const stoich::input_error& e) {
    EXPECT_STREQ(e.what(), c.message) << c.text;
    EXPECT_EQ(e.code(), c.code) << c.text;
    ASSERT_TRUE(e.offset()) << c.text;
    EXPECT_EQ("at position " + std::to_string(*e.offset() + 1) + ": " + e.reason(), e.what());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, ReadBadAmount,
    ::testing::Values(
        BadEquation{"Empty", "",
                    "at position 1: an empty amount: write FORMULA=AMOUNT, as "
                    "C3H8=10g or O2=0.5mol"},
        BadEquation{"NoEquals", "O2",
                    "at position 3: no '=' after \"O2\": write FORMULA=AMOUNT, as "
                    "C3H8=10g or O2=0.5mol"},
        BadEquation{"NoFormula", "=2g", "at position 1: an amount with no formula before '='"},
        BadEquation{"BadFormula", "O2x=2g",
                    "at position 3: a lower-case 'x' that does not follow an "
                    "upper-case letter"},
        BadEquation{"NoNumber", "O2=g", "at position 4: an unexpected 'g' where a number begins"},
        BadEquation{"Negative", "O2=-1g",
                    "at position 4: a negative amount: amounts are 0 or more"},
        BadEquation{"DecimalComma", "O2=1,5g", "at position 5: a decimal comma: write 1.5"},
        BadEquation{"BareExponent", "O2=1eg",
                    "at position 5: an exponent with no "
                    "digits"},
        BadEquation{"NoUnit", "O2=1",
                    "at position 5: a missing unit: write g, mg, ug, kg, mol, mmol, umol, or L, "
                    "mL, uL with '@' after the number"},
        BadEquation{"UnknownUnit", "O2=1 lb",
                    "at position 6: an unknown unit \"lb\": write g, mg, ug, kg, mol, mmol, "
                    "umol, or L, mL, uL with '@'"},
        BadEquation{"TooLarge", "O2=1e400mol",
                    "at position 4: a number too large or too small for a double", errc::bad_value},
        BadEquation{"UnknownSymbol", "Xy=1g", "at position 1: unknown element symbol \"Xy\"",
                    errc::unknown_element}),
    [](const ::testing::TestParamInfo<BadEquation>& case_info) {
      return std::string(case_info.param.name);
    });

struct YieldCase {
  const char* name;
  const char* equation;
  std::vector<stoich::Amount> given;
  const char* balanced;
  double extent;
  std::vector<std::string> limiting;
  std::vector<double> moles;  // each term's left, needed or formed, in order
  std::vector<stoich::Role> roles;
};

void PrintTo(const YieldCase& c, std::ostream* os) { *os << c.equation; }

class Yields : public ::testing::TestWithParam<YieldCase> {};

TEST_P(Yields, FindTheLimitingReactantAndTheAmounts) {
  const YieldCase& c = GetParam();
  const stoich::Yield y = stoich::yields(c.equation, c.given);
  EXPECT_EQ(y.balanced.text, c.balanced) << c.name;
  EXPECT_EQ(y.extent, c.extent) << c.name;
  EXPECT_EQ(y.limiting, c.limiting) << c.name;
  ASSERT_EQ(y.rows.size(), c.moles.size()) << c.name;
  ASSERT_EQ(y.rows.size(), c.roles.size()) << c.name;
  for (std::size_t k = 0; k < y.rows.size(); ++k) {
    const stoich::YieldRow& row = y.rows[k];
    EXPECT_EQ(row.moles, c.moles[k]) << c.name << ": " << row.formula;
    EXPECT_EQ(row.role, c.roles[k]) << c.name << ": " << row.formula;
    EXPECT_EQ(row.grams, row.moles * row.molar_mass) << c.name << ": " << row.formula;
    EXPECT_EQ(row.molar_mass, stoich::molar_mass(row.formula)) << c.name << ": " << row.formula;
  }
}

const stoich::Amount mol(const char* formula, double value) {
  return stoich::Amount{formula, value, stoich::Unit::moles};
}

INSTANTIATE_TEST_SUITE_P(
    Problems, Yields,
    ::testing::Values(YieldCase{"Tie",
                                "H2 + O2 -> H2O",
                                {mol("H2", 4), mol("O2", 2)},
                                "2 H2 + O2 -> 2 H2O",
                                2,
                                {"H2", "O2"},
                                {0, 0, 4},
                                {Role::limiting, Role::limiting, Role::product}},
                      YieldCase{"Excess",
                                "N2 + H2 -> NH3",
                                {mol("H2", 6), mol("N2", 3)},
                                "N2 + 3 H2 -> 2 NH3",
                                2,
                                {"H2"},
                                {1, 0, 4},
                                {Role::excess, Role::limiting, Role::product}},
                      YieldCase{"OneGiven",
                                "2 H2 + O2 -> 2 H2O",
                                {mol("O2", 0.75)},
                                "2 H2 + O2 -> 2 H2O",
                                0.75,
                                {"O2"},
                                {1.5, 0, 1.5},
                                {Role::not_given, Role::limiting, Role::product}},
                      YieldCase{"NoneOfOne",
                                "2 H2 + O2 -> 2 H2O",
                                {mol("H2", 0), mol("O2", 1)},
                                "2 H2 + O2 -> 2 H2O",
                                0,
                                {"H2"},
                                {0, 1, 0},
                                {Role::limiting, Role::excess, Role::product}},
                      YieldCase{"WrittenCoefficientsKept",
                                "4 H2 + 2 O2 -> 4 H2O",
                                {mol("H2", 1)},
                                "4 H2 + 2 O2 -> 4 H2O",
                                0.25,
                                {"H2"},
                                {0, 0.5, 1},
                                {Role::limiting, Role::not_given, Role::product}},
                      YieldCase{"Ions",
                                "Ag+(aq) + Cl-(aq) -> AgCl(s)",
                                {mol("Ag+", 0.5), mol("Cl-", 0.5)},
                                "Ag+(aq) + Cl-(aq) -> AgCl(s)",
                                0.5,
                                {"Ag+", "Cl-"},
                                {0, 0, 0.5},
                                {Role::limiting, Role::limiting, Role::product}}),
    [](const ::testing::TestParamInfo<YieldCase>& case_info) {
      return std::string(case_info.param.name);
    });

TEST(Yields, GramsBecomeMolesByTheMolarMass) {
  const stoich::Yield y = stoich::yields(
      "C3H8 + O2 -> CO2 + H2O", {stoich::read_amount("C3H8=10g"), stoich::read_amount("O2=20g")});
  const double propane = 10.0 / stoich::molar_mass("C3H8");
  const double oxygen = 20.0 / stoich::molar_mass("O2");
  const double extent = oxygen / 5.0;
  ASSERT_LT(extent, propane) << "oxygen limits";
  EXPECT_EQ(y.balanced.text, "C3H8 + 5 O2 -> 3 CO2 + 4 H2O");
  EXPECT_EQ(y.extent, extent);
  EXPECT_EQ(y.limiting, std::vector<std::string>{"O2"});
  EXPECT_EQ(y.rows[0].moles, propane - extent);
  EXPECT_EQ(y.rows[0].given_moles, propane);
  EXPECT_EQ(y.rows[1].moles, 0.0);
  EXPECT_EQ(y.rows[2].moles, 3.0 * extent);
  EXPECT_EQ(y.rows[3].grams, 4.0 * extent * stoich::molar_mass("H2O"));
  EXPECT_EQ(y.rows[3].side, stoich::Side::product);
  EXPECT_EQ(y.rows[3].role, stoich::Role::product);
  EXPECT_EQ(y.rows[0].side, stoich::Side::reactant);
  EXPECT_EQ(y.rows[0].role, stoich::Role::excess);
  EXPECT_EQ(y.rows[3].coefficient, 4);
}

TEST(Yields, BadAmountsAreRefused) {
  const char* const equation = "2 H2 + O2 -> 2 H2O";
  const struct {
    std::vector<stoich::Amount> given;
    const char* message;
  } cases[] = {
      {{}, "no amounts: give some of a reactant"},
      {{mol("H2", 1), mol("N2", 1)}, "N2 is not in the equation"},
      {{mol("H2", 1), mol("H2O", 1)},
       "H2 is a reactant and H2O a product: give amounts of reactants, for what they form, or "
       "of products, for what they take, not both"},
      {{mol("H2", 1), mol("H2", 2)}, "H2 is given twice"},
      {{mol("H2", -1)}, "the amount of H2 is negative or not finite"},
      {{mol("H2", std::numeric_limits<double>::infinity())},
       "the amount of H2 is negative or not finite"},
  };
  for (const auto& c : cases) {
    try {
      stoich::yields(equation, c.given);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const stoich::input_error& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.reason(), c.message);
      EXPECT_EQ(e.code(), errc::bad_amount);
      if (c.given.empty()) {
        EXPECT_FALSE(e.index());
      } else {
        EXPECT_EQ(e.index(), c.given.size() - 1) << "the last amount is at fault";
      }
    }
  }
  try {
    stoich::yields("H+ + e- -> H", {stoich::Amount{"e-", 1e308, stoich::Unit::grams}});
    ADD_FAILURE() << "1e308 g of electrons is beyond a double in moles";
  } catch (const stoich::input_error& e) {
    EXPECT_EQ(e.reason(), "the amount of e- is too large in moles for a double");
    EXPECT_EQ(e.index(), 0u);
  }
  EXPECT_THROW(stoich::yields("H2 + O2 -> H2O + H2O2", {mol("H2", 1)}), stoich::no_answer);
  EXPECT_THROW(stoich::yields("H2 + O2 -> ", {mol("H2", 1)}), stoich::input_error);
}

// ---------------------------------------------------------------------------
// Ties: amounts in exact proportion, written as a chemist writes them, make
// every reactant given limiting, with nothing left, even where the ratios
// given moles / coefficient came apart in their last bits.

struct TieReactant {
  const char* formula;
  std::int64_t coefficient;
  std::int64_t milligrams_per_mole;  // the molar mass from this library's weights
};

struct TieEquation {
  const char* equation;
  std::vector<TieReactant> reactants;
};

// A whole number of 10^-places units as decimal text, trailing zeros dropped:
// (280140, 5) is "2.8014".
std::string decimal(std::int64_t units, int places) {
  std::string digits = std::to_string(units);
  if (digits.size() <= static_cast<std::size_t>(places)) {
    digits.insert(0, static_cast<std::size_t>(places) + 1 - digits.size(), '0');
  }
  digits.insert(digits.size() - static_cast<std::size_t>(places), ".");
  while (digits.back() == '0') digits.pop_back();
  if (digits.back() == '.') digits.pop_back();
  return digits;
}

struct TieFigures {
  int cases = 0;
  int parted = 0;  // ties whose ratios are not all the same double
};

// Every reactant of each equation given at coefficient x extent, for each
// extent (in hundredths of a mole), in moles or in grams.
TieFigures check_ties(stoich::Unit unit) {
  const TieEquation equations[] = {
      {"N2 + 3 H2 -> 2 NH3", {{"N2", 1, 28014}, {"H2", 3, 2016}}},
      {"2 H2 + O2 -> 2 H2O", {{"H2", 2, 2016}, {"O2", 1, 31998}}},
      {"C3H8 + 5 O2 -> 3 CO2 + 4 H2O", {{"C3H8", 1, 44097}, {"O2", 5, 31998}}},
      {"CH4 + 2 O2 -> CO2 + 2 H2O", {{"CH4", 1, 16043}, {"O2", 2, 31998}}},
      {"4 Fe + 3 O2 -> 2 Fe2O3", {{"Fe", 4, 55850}, {"O2", 3, 31998}}},
      {"2 CH4 + 2 NH3 + 3 O2 -> 2 HCN + 6 H2O",
       {{"CH4", 2, 16043}, {"NH3", 2, 17031}, {"O2", 3, 31998}}},
      {"2 SO2 + O2 + 2 H2O -> 2 H2SO4", {{"SO2", 2, 64058}, {"O2", 1, 31998}, {"H2O", 2, 18015}}},
  };
  const std::int64_t extents[] = {10, 30, 70, 20, 90, 130, 35, 250};
  TieFigures figures;
  for (const TieEquation& eq : equations) {
    for (const std::int64_t extent : extents) {
      std::vector<stoich::Amount> given;
      std::string written;
      for (const TieReactant& r : eq.reactants) {
        const std::int64_t moles = r.coefficient * extent;  // hundredths
        const std::string number = unit == stoich::Unit::moles
                                       ? decimal(moles, 2) + "mol"
                                       : decimal(moles * r.milligrams_per_mole, 5) + "g";
        given.push_back(stoich::read_amount(std::string(r.formula) + "=" + number));
        written += " " + given.back().formula + "=" + number;
      }
      const std::string name = std::string(eq.equation) + written;
      for (const TieReactant& r : eq.reactants) {
        EXPECT_NEAR(stoich::molar_mass(r.formula, stoich::WeightTable::original),
                    static_cast<double>(r.milligrams_per_mole) / 1000, 1e-9)
            << r.formula << ": the table's molar mass is this library's";
      }
      // The table gives these molar masses.
      const stoich::Yield y = stoich::yields(eq.equation, given, stoich::WeightTable::original);
      std::vector<std::string> all;
      double least = std::numeric_limits<double>::infinity();
      bool parted = false;
      for (const stoich::YieldRow& row : y.rows) {
        if (!row.given) continue;
        all.push_back(row.formula);
        const double ratio = row.given_moles / static_cast<double>(row.coefficient);
        parted = parted || (least != std::numeric_limits<double>::infinity() && ratio != least);
        least = std::min(least, ratio);
        EXPECT_EQ(row.role, Role::limiting) << name << ": " << row.formula;
        EXPECT_EQ(row.moles, 0.0) << name << ": " << row.formula;
        EXPECT_EQ(row.grams, 0.0) << name << ": " << row.formula;
      }
      EXPECT_EQ(y.limiting, all) << name;
      EXPECT_EQ(y.extent, least) << name;
      for (const stoich::YieldRow& row : y.rows) {
        if (row.side == stoich::Side::product) {
          EXPECT_EQ(row.moles, static_cast<double>(row.coefficient) * least) << name;
        }
      }
      ++figures.cases;
      figures.parted += parted ? 1 : 0;
    }
  }
  return figures;
}

TEST(Ties, InMolesEveryReactantLimitsWithNothingLeft) {
  const TieFigures f = check_ties(stoich::Unit::moles);
  EXPECT_EQ(f.cases, 56);
  // Without ties parted by rounding the table would not test what it is for.
  EXPECT_GE(f.parted, 10) << "of " << f.cases;
  RecordProperty("parted", f.parted);
}

TEST(Ties, InGramsEveryReactantLimitsWithNothingLeft) {
  const TieFigures f = check_ties(stoich::Unit::grams);
  EXPECT_EQ(f.cases, 56);
  EXPECT_GE(f.parted, 10) << "of " << f.cases;
  RecordProperty("parted", f.parted);
}

// Ratios apart by more than rounding explains: only the least limits, and the
// other keeps what is left, as it would without the tie rule.
struct NearTie {
  const char* name;
  const char* equation;
  std::vector<stoich::Amount> given;
  std::vector<std::string> limiting;
};

void PrintTo(const NearTie& c, std::ostream* os) { *os << c.name; }

class NearTies : public ::testing::TestWithParam<NearTie> {};

TEST_P(NearTies, AreNoTies) {
  const NearTie& c = GetParam();
  const stoich::Yield y = stoich::yields(c.equation, c.given);
  EXPECT_EQ(y.limiting, c.limiting);
  for (const stoich::YieldRow& row : y.rows) {
    if (!row.given || row.role == Role::limiting) continue;
    EXPECT_EQ(row.role, Role::excess) << row.formula;
    EXPECT_GT(row.moles, 0.0) << row.formula;
    EXPECT_EQ(row.moles, row.given_moles - static_cast<double>(row.coefficient) * y.extent)
        << row.formula;
  }
}

stoich::Amount amount(const char* item) { return stoich::read_amount(item); }

// 0.5 mol and the double `ulps` units of its last place above it.
stoich::Amount half_mole_and(const char* formula, int ulps) {
  return mol(formula, 0.5 + ulps * 0x1p-53);
}

INSTANTIATE_TEST_SUITE_P(
    Ratios, NearTies,
    ::testing::Values(NearTie{"TenThousandthOfAPercent",
                              "N2 + 3 H2 -> 2 NH3",
                              {amount("N2=0.7mol"), amount("H2=2.10003mol")},
                              {"N2"}},
                      NearTie{"TwoAndTwoHundredths",
                              "Ag+ + Cl- -> AgCl",
                              {amount("Ag+=2.01mol"), amount("Cl-=2.00mol")},
                              {"Cl-"}},
                      NearTie{"GramsInTheLastDigitWritten",
                              "N2 + 3 H2 -> 2 NH3",
                              {amount("N2=2.8014g"), amount("H2=0.6049g")},
                              {"N2"}},
                      NearTie{"GramsOfThreeReactants",
                              "2 SO2 + O2 + 2 H2O -> 2 H2SO4",
                              {amount("SO2=12.8116g"), amount("O2=3.1998g"), amount("H2O=3.6031g")},
                              {"SO2", "O2"}},
                      NearTie{"SixteenLastPlaces",
                              "Ag+ + Cl- -> AgCl",
                              {half_mole_and("Ag+", 16), half_mole_and("Cl-", 0)},
                              {"Cl-"}}),
    [](const ::testing::TestParamInfo<NearTie>& case_info) {
      return std::string(case_info.param.name);
    });

TEST(Ties, AFewLastPlacesApartAreATie) {
  // Two decimals each read and divided once may round a ratio apart by this.
  const stoich::Yield y =
      stoich::yields("Ag+ + Cl- -> AgCl", {half_mole_and("Ag+", 3), half_mole_and("Cl-", 0)});
  EXPECT_EQ(y.limiting, (std::vector<std::string>{"Ag+", "Cl-"}));
  EXPECT_EQ(y.extent, 0.5) << "the least of the tied ratios";
  EXPECT_EQ(y.rows[0].moles, 0.0);
  EXPECT_EQ(y.rows[1].moles, 0.0);
  EXPECT_EQ(y.rows[2].moles, 0.5);
}

// ---------------------------------------------------------------------------
// Errors: one type for every failure, told apart by its code, with the place,
// the amount or the names that go with it.

// Which of the two the error is: text or amounts the caller got wrong, or a
// question with no answer.
enum class Raised { input_error, no_answer };

struct ErrorCase {
  const char* name;
  std::function<void()> call;
  Raised raised;
  errc code;
  std::optional<std::size_t> offset;
  std::optional<std::size_t> index;
  std::vector<std::string> names;
};

std::function<void()> yielding(const char* equation, std::vector<stoich::Amount> given) {
  return [equation, given] { stoich::yields(equation, given); };
}

TEST(Errors, EachFailureHasItsCodeAndWhatGoesWithIt) {
  const stoich::Amount h2 = mol("H2", 1);
  const ErrorCase cases[] = {
      {"EquationSyntax",
       [] { stoich::read_equation("H2 O2 -> H2O2"); },
       Raised::input_error,
       errc::syntax,
       3,
       {},
       {}},
      {"UnknownElementInAnEquation",
       [] { stoich::balance("H2 -> Xy"); },
       Raised::input_error,
       errc::unknown_element,
       6,
       {},
       {"Xy"}},
      {"TotalInASpeciesBeyond64Bits",
       [] { stoich::read_equation("H2 -> H18446744073709551615H"); },
       Raised::input_error,
       errc::overflow,
       27,
       {},
       {}},
      {"AmountSyntax",
       [] { stoich::read_amount("O2=1"); },
       Raised::input_error,
       errc::syntax,
       4,
       {},
       {}},
      {"UnknownElementInAnAmount",
       [] { stoich::read_amount("Xy=1g"); },
       Raised::input_error,
       errc::unknown_element,
       0,
       {},
       {"Xy"}},
      {"NumberBeyondADouble",
       [] { stoich::read_amount("O2=1e400mol"); },
       Raised::input_error,
       errc::bad_value,
       3,
       {},
       {}},
      {"NoAmounts",
       yielding("2 H2 + O2 -> 2 H2O", {}),
       Raised::input_error,
       errc::bad_amount,
       {},
       {},
       {}},
      {"NotInTheEquation",
       yielding("2 H2 + O2 -> 2 H2O", {h2, mol("N2", 1)}),
       Raised::input_error,
       errc::bad_amount,
       {},
       1,
       {}},
      {"AProductAndAReactant",
       yielding("2 H2 + O2 -> 2 H2O", {mol("H2O", 1), h2}),
       Raised::input_error,
       errc::bad_amount,
       {},
       1,
       {}},
      {"GivenTwice",
       yielding("2 H2 + O2 -> 2 H2O", {mol("O2", 1), h2, h2}),
       Raised::input_error,
       errc::bad_amount,
       {},
       2,
       {}},
      {"WrittenTwice",
       yielding("H2 + H2 -> H4", {h2}),
       Raised::input_error,
       errc::bad_amount,
       {},
       0,
       {}},
      {"Negative",
       yielding("2 H2 + O2 -> 2 H2O", {mol("H2", -1)}),
       Raised::input_error,
       errc::bad_amount,
       {},
       0,
       {}},
      {"BeyondADoubleInMoles",
       yielding("H+ + e- -> H", {mol("H+", 1), stoich::Amount{"e-", 1e308, stoich::Unit::grams}}),
       Raised::input_error,
       errc::bad_amount,
       {},
       1,
       {}},
      {"AnswerBeyondADouble",
       yielding("2 H2 + O2 -> 2 H2O", {mol("H2", 1e308)}),
       Raised::input_error,
       errc::bad_value,
       {},
       {},
       {"O2"}},
      {"NoSolution",
       [] { stoich::balance("NaCl + H2O -> NaOH + Cl2"); },
       Raised::no_answer,
       errc::no_solution,
       {},
       {},
       {}},
      {"SeveralReactions",
       [] { stoich::balance("H2 + O2 -> H2O + H2O2"); },
       Raised::no_answer,
       errc::several_reactions,
       {},
       {},
       {"2 H2 + O2 -> 2 H2O", "H2 + O2 -> H2O2"}},
      {"Zero",
       yielding("KClO3 + MnO2 -> KCl + O2", {mol("KClO3", 1)}),
       Raised::no_answer,
       errc::zero,
       {},
       {},
       {"MnO2"}},
      {"WrongSide",
       [] { stoich::balance("CH4 + H2O -> CO2 + O2"); },
       Raised::no_answer,
       errc::wrong_side,
       {},
       {},
       {"H2O", "O2"}},
      {"CoefficientBeyond63Bits",
       [] { stoich::balance("H9223372036854775808 -> H"); },
       Raised::no_answer,
       errc::overflow,
       {},
       {},
       {"H"}},
      {"WorkingBeyond127Bits",
       [] { stoich::balance("H4611686018427387904O3 + H3O4611686018427387903 -> H2O"); },
       Raised::no_answer,
       errc::overflow,
       {},
       {},
       {}},
      {"WrittenTotalBeyond127Bits",
       [] {
         stoich::is_balanced(stoich::read_equation(
             "9223372036854775807 H18446744073709551615 + 9223372036854775807 "
             "H18446744073709551615 -> H2"));
       },
       Raised::no_answer,
       errc::overflow,
       {},
       {},
       {}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      ADD_FAILURE() << "no error";
    } catch (const stoich::error& e) {
      EXPECT_EQ(e.code(), c.code) << stoich::code_name(e.code());
      EXPECT_EQ(e.offset(), c.offset);
      EXPECT_EQ(e.index(), c.index);
      EXPECT_EQ(e.names(), c.names);
      // No routine's name: the position where there is one, then the reason.
      const std::string position =
          e.offset() ? "at position " + std::to_string(*e.offset() + 1) + ": " : "";
      EXPECT_EQ(e.what(), position + e.reason());
      EXPECT_FALSE(e.reason().empty());
      // Callers that know only the standard exceptions tell the two apart.
      const bool input = dynamic_cast<const std::invalid_argument*>(&e) != nullptr;
      const bool no_answer = dynamic_cast<const std::domain_error*>(&e) != nullptr;
      EXPECT_NE(input, no_answer);
      EXPECT_EQ(no_answer, c.raised == Raised::no_answer);
    }
  }
}

// The words of the JSON "kind" and of the page, for each reason there is no
// single answer, as they have always been.
TEST(Errors, TheReasonsForNoSingleAnswerHaveTheirWords) {
  EXPECT_STREQ(stoich::code_name(errc::no_solution), "no-solution");
  EXPECT_STREQ(stoich::code_name(errc::several_reactions), "several-reactions");
  EXPECT_STREQ(stoich::code_name(errc::zero), "zero");
  EXPECT_STREQ(stoich::code_name(errc::wrong_side), "wrong-side");
  EXPECT_STREQ(stoich::code_name(errc::overflow), "overflow");
}

// ---------------------------------------------------------------------------
// Targets: amounts of products, and what the reactants must supply.

TEST(Targets, GiveWhatEachReactantMustSupply) {
  const stoich::Yield y = stoich::yields("N2 + 3 H2 -> 2 NH3", {stoich::read_amount("NH3=10g")});
  const double ammonia = 10.0 / stoich::molar_mass("NH3");
  EXPECT_TRUE(y.targets);
  EXPECT_TRUE(y.limiting.empty());
  EXPECT_EQ(y.extent, ammonia / 2.0);
  EXPECT_EQ(y.rows[0].role, stoich::Role::required);
  EXPECT_EQ(y.rows[0].moles, y.extent);
  EXPECT_EQ(y.rows[1].role, stoich::Role::required);
  EXPECT_EQ(y.rows[1].moles, 3.0 * y.extent);
  EXPECT_EQ(y.rows[2].role, stoich::Role::product);
  EXPECT_TRUE(y.rows[2].given);
  EXPECT_EQ(y.rows[2].moles, y.rows[2].given_moles) << "the target is met exactly";
  // 8.22 g of N2 and 1.78 g of H2, as a course rounds them.
  EXPECT_NEAR(y.rows[0].grams, 8.22, 0.005);
  EXPECT_NEAR(y.rows[1].grams, 1.78, 0.005);
}

TEST(Targets, MeetEveryProductGiven) {
  // 1 mol of CO2 asks for an extent of 1/3, 1 mol of H2O for 1/4: the larger
  // meets both, and H2O is then formed beyond its target.
  const stoich::Yield y =
      stoich::yields("C3H8 + 5 O2 -> 3 CO2 + 4 H2O", {mol("CO2", 1.0), mol("H2O", 1.0)});
  EXPECT_EQ(y.extent, 1.0 / 3.0);
  EXPECT_EQ(y.rows[2].moles, 1.0);
  EXPECT_EQ(y.rows[3].moles, 4.0 * (1.0 / 3.0));
  EXPECT_GT(y.rows[3].moles, 1.0);
  EXPECT_EQ(y.rows[1].moles, 5.0 * (1.0 / 3.0));
}

TEST(Targets, SolutionsAndGasesBecomeMolesByTheirKind) {
  // A titration: the HCl that 35.23 mL of 0.250 M NaOH neutralizes.
  const stoich::Yield titration =
      stoich::yields("HCl + NaOH -> NaCl + H2O", {stoich::read_amount("NaOH=35.23mL@0.250M")});
  EXPECT_EQ(titration.rows[0].moles, (35.23 / 1000.0) * 0.25);
  // A gas at its state.
  const stoich::Amount oxygen = stoich::read_amount("O2=2.50L@STP");
  const stoich::Yield combustion = stoich::yields("2 H2 + O2 -> 2 H2O", {oxygen});
  EXPECT_EQ(combustion.rows[1].given_moles, stoich::moles_of(oxygen, stoich::molar_mass("O2")));
}

// ---------------------------------------------------------------------------
// Percent yield

TEST(PercentYield, IsTheActualOverTheTheoretical) {
  const stoich::Equation eq = stoich::read_equation("CuSO4 + Zn -> Cu + ZnSO4");
  const stoich::Yield y = stoich::yields(eq, {stoich::read_amount("CuSO4=1.274g")});
  const stoich::PercentYield p = stoich::percent_yield(eq, y, stoich::read_amount("Cu=0.392g"));
  EXPECT_EQ(p.row, 2u);
  EXPECT_EQ(p.actual_moles, 0.392 / stoich::molar_mass("Cu"));
  EXPECT_EQ(p.theoretical_moles, y.rows[2].moles);
  EXPECT_EQ(p.percent, p.actual_moles / p.theoretical_moles * 100.0);
  EXPECT_NEAR(p.percent, 77.3, 0.05);
}

TEST(PercentYield, RefusesWhatIsNoProductObtained) {
  const stoich::Equation eq = stoich::read_equation("2 H2 + O2 -> 2 H2O");
  const stoich::Yield y = stoich::yields(eq, {mol("H2", 2.0)});
  const stoich::Yield none = stoich::yields(eq, {mol("H2", 0.0)});
  const struct {
    const stoich::Yield* yield;
    stoich::Amount actual;
    errc code;
    const char* message;
  } cases[] = {
      {&y, mol("H2", 1.0), errc::bad_amount,
       "H2 is a reactant: a percent yield is of a product obtained"},
      {&y, mol("N2", 1.0), errc::bad_amount, "N2 is not in the equation"},
      {&y, mol("H2O", -1.0), errc::bad_amount, "the amount of H2O is negative or not finite"},
      {&none, mol("H2O", 1.0), errc::bad_value, "the theoretical yield of H2O is 0"},
  };
  for (const auto& c : cases) {
    try {
      stoich::percent_yield(eq, *c.yield, c.actual);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const stoich::input_error& e) {
      EXPECT_EQ(e.code(), c.code) << c.message;
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
