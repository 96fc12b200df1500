// The empirical formulas of element.h: find_empirical of a molecular formula and
// empirical_formula of a composition by mass.
#include <iostream>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <stoichiometry/element.h>

#include "test_names.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct FormulaCase {
  const char* formula;
  const char* empirical;
};

void PrintTo(const FormulaCase& c, std::ostream* os) { *os << c.formula; }

class EmpiricalFromFormula : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(EmpiricalFromFormula, ReducesAndWritesInHillOrder) {
  const FormulaCase& c = GetParam();
  const std::string result = find_empirical(std::string(c.formula));
  EXPECT_EQ(result, c.empirical) << c.formula;
  EXPECT_EQ(find_empirical(result), result) << "a result must give itself";
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, EmpiricalFromFormula,
    ::testing::Values(
        FormulaCase{"C6H12O6", "CH2O"}, FormulaCase{"H2O2", "HO"}, FormulaCase{"NaCl", "ClNa"},
        FormulaCase{"Ca(OH)2", "CaH2O2"}, FormulaCase{"CuSO4\u00B75H2O", "CuH10O9S"},
        FormulaCase{"CuSO4.5H2O", "CuH10O9S"}, FormulaCase{"CuSO4*5H2O", "CuH10O9S"},
        FormulaCase{"K4[Fe(CN)6]", "C6FeK4N6"}, FormulaCase{"CH3COOH", "CH2O"},
        FormulaCase{"Al2(SO4)3", "Al2O12S3"}, FormulaCase{"[Cu(NH3)4]SO4\u00B7H2O", "CuH14N4O5S"},
        FormulaCase{"Na2B4O7\u00B710H2O", "B4H20Na2O17"}, FormulaCase{"((CH3)3C)2O", "C8H18O"},
        FormulaCase{"2H2O", "H2O"}, FormulaCase{"C2O4", "CO2"}, FormulaCase{"CO", "CO"},
        FormulaCase{"Co", "Co"}, FormulaCase{"CCl4", "CCl4"}, FormulaCase{"HCl", "ClH"},
        FormulaCase{"H1", "H"}, FormulaCase{"Og", "Og"}, FormulaCase{"CaCO3", "CCaO3"}),
    test_names::ByValue{});

struct BadFormula {
  std::string formula;
  const char* message;
};

void PrintTo(const BadFormula& c, std::ostream* os) { *os << ::testing::PrintToString(c.formula); }

class EmpiricalFromBadFormula : public ::testing::TestWithParam<BadFormula> {};

TEST_P(EmpiricalFromBadFormula, IsRefusedWithWhatAndWhere) {
  const BadFormula& c = GetParam();
  try {
    find_empirical(c.formula);
    ADD_FAILURE() << "accepted: " << c.formula;
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, EmpiricalFromBadFormula,
    ::testing::Values(
        BadFormula{"", "find_empirical: the formula is empty"},
        BadFormula{"H2 O", "find_empirical: at position 3: an unexpected ' '"},
        BadFormula{"H2O\n", "find_empirical: at position 4: an unexpected byte 0x0A"},
        BadFormula{"H-O", "find_empirical: at position 2: an unexpected '-'"},
        BadFormula{"\xC3\xA9", "find_empirical: at position 1: an unexpected byte 0xC3"},
        BadFormula{"xH",
                   "find_empirical: at position 1: a lower-case 'x' that does not follow an "
                   "upper-case letter"},
        BadFormula{"(h)",
                   "find_empirical: at position 2: a lower-case 'h' that does not follow "
                   "an upper-case letter"},
        BadFormula{"Xx2", "find_empirical: at position 1: unknown element symbol \"Xx\""},
        BadFormula{"NaClPo", "find_empirical: at position 5: unknown element symbol \"Po\""},
        BadFormula{"Uuo", "find_empirical: at position 1: unknown element symbol \"Uu\""},
        BadFormula{"H0", "find_empirical: at position 2: a count of 0"},
        BadFormula{"(OH)0", "find_empirical: at position 5: a count of 0"},
        BadFormula{"H02", "find_empirical: at position 2: a count with a leading zero"},
        BadFormula{"(H2O", "find_empirical: at position 1: an unclosed '('"},
        BadFormula{"H2O)", "find_empirical: at position 4: a ')' with no group open"},
        BadFormula{"[Fe(CN]6)",
                   "find_empirical: at position 7: a ']' that does not close the '(' at position "
                   "4"},
        BadFormula{"H()", "find_empirical: at position 2: an empty group"},
        BadFormula{"(2H)",
                   "find_empirical: at position 2: a count that follows no element or "
                   "group"},
        BadFormula{"(H.O)",
                   "find_empirical: at position 3: a dot inside the '(' opened at "
                   "position 1"},
        BadFormula{"H2O.", "find_empirical: at position 4: a dot with no part after it"},
        BadFormula{"H2O..H", "find_empirical: at position 4: a dot with no part after it"},
        BadFormula{"\u00B7H2O", "find_empirical: at position 1: a dot with no part before it"},
        BadFormula{"CuSO4.5", "find_empirical: at position 7: a count with no formula after it"},
        BadFormula{"7", "find_empirical: at position 1: a count with no formula after it"},
        BadFormula{"H18446744073709551616",
                   "find_empirical: at position 2: a count too large to hold"},
        BadFormula{"H18446744073709551615H",
                   "find_empirical: at position 22: a total of H too large to hold"},
        BadFormula{"(H4294967296)4294967296",
                   "find_empirical: at position 2: a total of H too large to hold"},
        BadFormula{"((H)4294967296)4294967296",
                   "find_empirical: at position 2: a group whose counts are too large to hold"}),
    test_names::ByValue{});

TEST(EmpiricalFromFormula, DepthAndLengthAreNoLimit) {
  constexpr size_t kDepth = 1000000;
  EXPECT_EQ(find_empirical(std::string(kDepth, '(') + "H" + std::string(kDepth, ')')), "H");
  EXPECT_EQ(find_empirical(std::string(kDepth, '[') + "NaCl" + std::string(kDepth, ']')), "ClNa");
  std::string doubling = "H";
  for (int level = 0; level < 63; ++level) doubling = "(" + doubling + ")2";
  EXPECT_EQ(find_empirical(doubling + "O"), "H9223372036854775808O");
  EXPECT_THROW(find_empirical("(" + doubling + ")2"), std::invalid_argument);

  std::string chain;
  for (size_t k = 0; k < kDepth / 4; ++k) chain += "CH2O";
  EXPECT_EQ(find_empirical(chain), "CH2O");
  // Unclosed at any depth is reported at the innermost opening.
  EXPECT_THROW(find_empirical(std::string(kDepth, '(') + "H"), std::invalid_argument);
}

// Grams of each element for the given moles.
std::map<std::string, double> grams(const std::map<std::string, double>& moles) {
  std::map<std::string, double> out;
  for (const auto& [symbol, n] : moles) out[symbol] = n * Element::getWeight(symbol);
  return out;
}

struct CompositionCase {
  const char* name;
  std::map<std::string, double> composition;
  const char* empirical;
};

void PrintTo(const CompositionCase& c, std::ostream* os) { *os << c.name; }

class EmpiricalFromComposition : public ::testing::TestWithParam<CompositionCase> {};

TEST_P(EmpiricalFromComposition, FindsTheSmallestWholeCounts) {
  EXPECT_EQ(empirical_formula(GetParam().composition), GetParam().empirical);
}

INSTANTIATE_TEST_SUITE_P(
    Compositions, EmpiricalFromComposition,
    ::testing::Values(
        CompositionCase{"FormaldehydePercent", {{"C", 40.0}, {"H", 6.71}, {"O", 53.28}}, "CH2O"},
        CompositionCase{"SucrosePercent", {{"C", 42.11}, {"H", 6.48}, {"O", 51.41}}, "C12H22O11"},
        CompositionCase{"HematiteGrams", {{"Fe", 34.97}, {"O", 15.03}}, "Fe2O3"},     // 1 : 1.5
        CompositionCase{"MagnetitePercent", {{"Fe", 72.36}, {"O", 27.64}}, "Fe3O4"},  // 1 : 1.33
        CompositionCase{"QuartersPercent", {{"C", 90.51}, {"H", 9.49}}, "C4H5"},      // 1 : 1.25
        CompositionCase{"DichlorineHeptoxideGrams", {{"Cl", 5.31}, {"O", 8.40}}, "Cl2O7"},
        CompositionCase{"WholeRatiosGrams", grams({{"Na", 2}, {"S", 1}, {"O", 4}}), "Na2O4S"},
        CompositionCase{"Single", {{"Ar", 3.2}}, "Ar"},
        CompositionCase{"ExactSixths", grams({{"C", 6}, {"H", 12}, {"O", 6}}), "CH2O"}),
    [](const ::testing::TestParamInfo<CompositionCase>& case_info) {
      return case_info.param.name;
    });

TEST(EmpiricalFromComposition, ToleranceDecidesWhatIsWhole) {
  const auto measured = grams({{"H", 2.08}, {"O", 1.0}});
  EXPECT_EQ(empirical_formula(measured, 0.1), "H2O");
  EXPECT_EQ(empirical_formula(measured, 0.05), "H25O12");  // 2.08 * 12 = 24.96
}

TEST(EmpiricalFromComposition, BadCompositionsAreRefused) {
  const auto refused = [](const std::map<std::string, double>& composition, double tolerance) {
    try {
      empirical_formula(composition, tolerance);
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    return std::string("accepted");
  };
  const std::map<std::string, double> water{{"H", 11.19}, {"O", 88.81}};
  EXPECT_EQ(refused({}, 0.05), "empirical_formula: the composition is empty");
  EXPECT_EQ(refused({{"H", 1.0}, {"Xx", 1.0}}, 0.05),
            "empirical_formula: unknown element symbol \"Xx\"");
  EXPECT_EQ(refused({{"h", 1.0}}, 0.05), "empirical_formula: unknown element symbol \"h\"");
  for (const double share : {0.0, -0.0, -5.0, kInf, -kInf, kNaN}) {
    EXPECT_EQ(refused({{"H", 11.19}, {"O", share}}, 0.05),
              "empirical_formula: the share of O must be a positive finite number")
        << share;
  }
  for (const double tolerance : {0.0, -0.01, 0.5, 0.7, kNaN, kInf}) {
    EXPECT_NE(refused(water, tolerance)
                  .find("empirical_formula: the tolerance must lie between "
                        "0 and 0.5"),
              std::string::npos)
        << tolerance;
  }
  EXPECT_EQ(refused(water, 0.05), "accepted");
}

TEST(EmpiricalFromComposition, NoWholeCountsIsADomainError) {
  // 1.0049 times any m up to 100 stays more than 0.001 from a whole number.
  EXPECT_THROW(empirical_formula(grams({{"H", 1.0049}, {"O", 1.0}}), 0.001), std::domain_error);
  EXPECT_THROW(empirical_formula({{"H", 1e300}, {"O", 1e-300}}), std::domain_error);
}

TEST(EmpiricalFormulas, WriteNothing) {
  std::ostringstream sink;
  std::streambuf* out = std::cout.rdbuf(sink.rdbuf());
  std::streambuf* err = std::cerr.rdbuf(sink.rdbuf());
  std::streambuf* log = std::clog.rdbuf(sink.rdbuf());
  find_empirical(std::string("K4[Fe(CN)6]"));
  EXPECT_THROW(find_empirical(std::string("K4[Fe(CN)6")), std::invalid_argument);
  empirical_formula({{"Fe", 34.97}, {"O", 15.03}});
  EXPECT_THROW(empirical_formula({{"Fe", -1.0}}), std::invalid_argument);
  EXPECT_THROW(empirical_formula({{"Po", 1.0}}), std::invalid_argument);
  std::clog.rdbuf(log);
  std::cerr.rdbuf(err);
  std::cout.rdbuf(out);
  EXPECT_EQ(sink.str(), "");
}

}  // namespace
