#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <stoichiometry/candidates.h>
#include <stoichiometry/composition.h>
#include <stoichiometry/element.h>
#include <stoichiometry/empirical.h>
#include <stoichiometry/formula.h>

#include "compound_table.h"

namespace {

// Values worked out with the original table (Element's).
constexpr stoich::WeightTable kOriginal = stoich::WeightTable::original;

using stoich::Candidate;
using stoich::EmpiricalSearch;
using stoich::MolecularSearch;
using stoich::ValenceRule;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<Candidate> empirical(const std::string& text, EmpiricalSearch search = {}) {
  return stoich::empirical_candidates(stoich::read_composition(text), search);
}

stoich::MolecularResult molecular(const std::string& text, double molar_mass,
                                  MolecularSearch search = {}) {
  return stoich::molecular_candidates(stoich::read_composition(text, search.weights), molar_mass,
                                      search);
}

std::string test_name(std::string name) {
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// The largest difference between the given percentages and the formula's,
// recomputed through mass_composition; the shares given must add up to 100.
double deviation_of(const std::string& formula, const std::map<std::string, double>& given) {
  double worst = 0.0;
  for (const stoich::ElementShare& s : stoich::mass_composition(formula)) {
    worst = std::max(worst, std::fabs(given.at(s.symbol) - s.percent));
  }
  return worst;
}

// The back-checked rule and the likelihood rule, the default.
std::vector<stoich::EmpiricalOptions> both_rules() {
  std::vector<stoich::EmpiricalOptions> rules(2);
  rules[0].rule = stoich::EmpiricalRule::checked;
  rules[1].rule = stoich::EmpiricalRule::likelihood;
  return rules;
}

// Every known compound of the table, its percentages written to one decimal
// as a textbook gives them, must give back its empirical formula.
class OneDecimal : public ::testing::TestWithParam<compounds::Compound> {};

TEST_P(OneDecimal, GivesTheEmpiricalFormula) {
  const compounds::Compound& c = GetParam();
  const std::string text = compounds::rounded_composition(c.formula, 1);
  for (const stoich::EmpiricalOptions& rule : both_rules()) {
    EXPECT_EQ(stoich::empirical(stoich::read_composition(text), rule).formula,
              find_empirical(c.formula))
        << c.name << ": " << text;
  }
}

INSTANTIATE_TEST_SUITE_P(KnownCompounds, OneDecimal,
                         ::testing::ValuesIn(compounds::load(STOICHIOMETRY_COMPOUNDS)),
                         [](const auto& case_info) { return test_name(case_info.param.name); });

struct Textbook {
  const char* name;
  const char* composition;
  const char* formula;
};

void PrintTo(const Textbook& c, std::ostream* os) { *os << c.composition; }

// Compositions the ratio rule gets wrong: it judges wholeness on the mole
// ratios, where rounding the percentages moves them by no fixed amount.
class RatioRuleMisses : public ::testing::TestWithParam<Textbook> {};

TEST_P(RatioRuleMisses, BackCheckedRuleGetsRight) {
  const Textbook& c = GetParam();
  const auto shares = stoich::read_composition(c.composition);
  for (const stoich::EmpiricalOptions& rule : both_rules()) {
    EXPECT_EQ(stoich::empirical(shares, rule).formula, c.formula) << c.composition;
  }
  std::string ratio_rule;
  try {
    ratio_rule = empirical_formula(stoich::share_map(shares));
  } catch (const std::domain_error&) {
    ratio_rule = "(refused)";
  }
  EXPECT_NE(ratio_rule, c.formula) << c.composition << ": the case no longer shows the fault";
}

INSTANTIATE_TEST_SUITE_P(Compositions, RatioRuleMisses,
                         ::testing::Values(Textbook{"Sucrose", "C=42.1 H=6.5 O=51.4", "C12H22O11"},
                                           Textbook{"CopperSulfatePentahydrate",
                                                    "Cu=25.5 H=4.0 O=57.7 S=12.8", "CuH10O9S"},
                                           Textbook{"Anthracene", "C=94.3 H=5.7", "C7H5"},
                                           Textbook{"Cholesterol", "C=83.9 H=12.0 O=4.1",
                                                    "C27H46O"}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// What the ratio rule solves, the back-checked rule solves too, in grams as
// in percent.
class RatioRuleSolves : public ::testing::TestWithParam<Textbook> {};

TEST_P(RatioRuleSolves, BackCheckedRuleAgrees) {
  const Textbook& c = GetParam();
  const auto shares = stoich::read_composition(c.composition);
  EXPECT_EQ(empirical_formula(stoich::share_map(shares)), c.formula) << c.composition;
  for (const stoich::EmpiricalOptions& rule : both_rules()) {
    EXPECT_EQ(stoich::empirical(shares, rule).formula, c.formula) << c.composition;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Compositions, RatioRuleSolves,
    ::testing::Values(Textbook{"Formaldehyde", "C=40.0 H=6.71 O=53.28", "CH2O"},
                      Textbook{"IronOxideGrams", "Fe=34.97 O=15.03", "Fe2O3"},
                      Textbook{"SucroseTwoDecimals", "C=42.11 H=6.48 O=51.41", "C12H22O11"},
                      Textbook{"ThreeToFiveToTwo", "C=49.3 H=6.9 O=43.8", "C3H5O2"},
                      Textbook{"Ethylene", "C=85.6 H=14.4", "CH2"},
                      Textbook{"Permanganate", "K=24.75 Mn=34.77 O=40.51", "KMnO4"},
                      Textbook{"SodiumSulfate", "Na=32.4 S=22.6 O=45.0", "Na2O4S"},
                      Textbook{"NitrogenDioxide", "N=30.4 O=69.6", "NO2"},
                      Textbook{"Benzene", "C=92.3 H=7.7", "CH"},
                      Textbook{"OneElement", "Fe=7", "Fe"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(PrecisionLimit, IsHalfTheLastPlacePlusAQuarterPercent) {
  struct Case {
    double value;
    int decimals;
    double limit;
  };
  for (const Case& c : {Case{40.0, 1, 0.15}, Case{40.0, 0, 0.6}, Case{40.0, -1, 5.1},
                        Case{6.71, 2, 0.021775}, Case{0.0015, 4, 0.00005375}}) {
    EXPECT_DOUBLE_EQ(stoich::precision_limit(c.value, c.decimals), c.limit)
        << c.value << " to " << c.decimals << " decimals";
  }
  // Beyond the range of doubles the half unit vanishes or grows without bound.
  EXPECT_EQ(stoich::precision_limit(1.0, 100000), 0.0025);
  EXPECT_EQ(stoich::precision_limit(1.0, -100000), kInf);
}

TEST(EmpiricalCandidates, ThePrecisionWrittenSetsTheLimit) {
  // The same compound: to whole percent, C4H3 fits; to tenths, only C7H5.
  EXPECT_EQ(empirical("C=94 H=6").front().formula, "C4H3");
  EXPECT_EQ(empirical("C=94.3 H=5.7").front().formula, "C7H5");
  EXPECT_EQ(empirical("C=94.34 H=5.66").front().formula, "C7H5");
  // A precision is taken at its word: anthracene has 5.66 % hydrogen, not
  // 5.70, and what fits to 0.005 points is another formula.
  EXPECT_EQ(empirical("C=94.30 H=5.70").front().formula, "C18H13");
  // One limit for all, stated, replaces the written precision.
  EmpiricalSearch loose;
  loose.limit = 0.5;
  EXPECT_EQ(empirical("C=94.3 H=5.7", loose).front().formula, "C3H2");
}

TEST(EmpiricalCandidates, AreRankedSimplestFirstWithTheirDeviations) {
  // Aspirin, C9H8O4, with the noise of an elemental analysis: many formulas
  // fit 0.4 points, the simplest first.
  EmpiricalSearch search;
  search.limit = 0.4;
  search.max_multiplier = 12;
  const std::vector<Candidate> list = empirical("C=60.05 H=4.34 O=35.61", search);
  std::vector<std::string> formulas;
  std::vector<std::uint64_t> multipliers;
  for (const Candidate& c : list) {
    formulas.push_back(c.formula);
    multipliers.push_back(c.multiplier);
  }
  EXPECT_EQ(formulas,
            (std::vector<std::string>{"C9H8O4", "C18H15O8", "C20H17O9", "C25H21O11", "C27H23O12"}));
  EXPECT_EQ(multipliers, (std::vector<std::uint64_t>{4, 8, 9, 11, 12}));
  const std::map<std::string, double> given{{"C", 60.05}, {"H", 4.34}, {"O", 35.61}};
  for (const Candidate& c : list) {
    EXPECT_NEAR(c.deviation, deviation_of(c.formula, given), 1e-12) << c.formula;
    EXPECT_LE(c.deviation, 0.4) << c.formula;
  }
  // Pinned to the bit: the same on every build.
  EXPECT_EQ(list.front().deviation, 0x1.169f5e64fa2cp-3);
}

TEST(EmpiricalCandidates, NothingFitsNamesTheClosest) {
  EmpiricalSearch search;
  search.max_multiplier = 5;
  try {
    empirical("C=42.1 H=6.5 O=51.4", search);
    ADD_FAILURE() << "sucrose fitted below its multiplier of 11";
  } catch (const std::domain_error& e) {
    EXPECT_STREQ(e.what(),
                 "no formula with a multiplier up to 5 fits the composition "
                 "within its limits; the closest, CH2O, is off by 2.098 points");
  }
}

struct BadInput {
  const char* name;
  std::function<void()> call;
  const char* message;
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class RefusesBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(RefusesBadInput, WithWhatIsWrong) {
  const BadInput& c = GetParam();
  try {
    c.call();
    ADD_FAILURE() << c.name << ": accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), c.message) << c.name;
  }
}

std::vector<stoich::Share> shares(std::vector<stoich::Share> list) { return list; }

EmpiricalSearch with_limit(double limit) {
  EmpiricalSearch search;
  search.limit = limit;
  return search;
}

EmpiricalSearch up_to(std::uint64_t max_multiplier) {
  EmpiricalSearch search;
  search.max_multiplier = max_multiplier;
  return search;
}

MolecularSearch tolerance(double percent) {
  MolecularSearch search;
  search.mass_tolerance = percent;
  return search;
}

MolecularSearch molecular_limit(double points) {
  MolecularSearch search;
  search.limit = points;
  search.weights = kOriginal;
  return search;
}

const std::vector<stoich::Share> kGlucose = {{"C", 40.0, 1}, {"H", 6.7, 1}, {"O", 53.3, 1}};

INSTANTIATE_TEST_SUITE_P(
    Empirical, RefusesBadInput,
    ::testing::Values(
        BadInput{"Empty", [] { stoich::empirical_candidates(shares({})); },
                 "the composition is empty"},
        BadInput{"UnknownSymbol",
                 [] {
                   stoich::empirical_candidates(shares({{"C", 40, 0}, {"Xx", 60, 0}}));
                 },
                 "unknown element symbol \"Xx\""},
        BadInput{"GivenTwice",
                 [] {
                   stoich::empirical_candidates(shares({{"O", 40, 0}, {"O", 60, 0}}));
                 },
                 "O is given twice"},
        BadInput{"ZeroShare",
                 [] {
                   stoich::empirical_candidates(shares({{"C", 0, 0}, {"H", 60, 0}}));
                 },
                 "the share of C must be a positive finite number, not 0"},
        BadInput{"NegativeShare",
                 [] {
                   stoich::empirical_candidates(shares({{"C", -1, 0}}));
                 },
                 "the share of C must be a positive finite number, not -1"},
        BadInput{"NaNShare",
                 [] {
                   stoich::empirical_candidates(shares({{"C", kNaN, 0}}));
                 },
                 "the share of C must be a positive finite number, not nan"},
        BadInput{"InfiniteShare",
                 [] {
                   stoich::empirical_candidates(shares({{"C", kInf, 0}}));
                 },
                 "the share of C must be a positive finite number, not inf"},
        BadInput{"TotalOverflows",
                 [] {
                   stoich::empirical_candidates(shares({{"C", 1e308, 0}, {"H", 1e308, 0}}));
                 },
                 "the shares add up to more than a double holds"},
        BadInput{"ZeroLimit", [] { stoich::empirical_candidates(kGlucose, with_limit(0)); },
                 "the limit must lie between 0 and 100 points, not 0"},
        BadInput{"HundredPointLimit",
                 [] { stoich::empirical_candidates(kGlucose, with_limit(100)); },
                 "the limit must lie between 0 and 100 points, not 100"},
        BadInput{"NaNLimit", [] { stoich::empirical_candidates(kGlucose, with_limit(kNaN)); },
                 "the limit must lie between 0 and 100 points, not nan"},
        BadInput{"NoMultiplier", [] { stoich::empirical_candidates(kGlucose, up_to(0)); },
                 "the largest multiplier must lie from 1 to 1000000, not 0"},
        BadInput{"TooManyMultipliers",
                 [] { stoich::empirical_candidates(kGlucose, up_to(1000001)); },
                 "the largest multiplier must lie from 1 to 1000000, not "
                 "1000001"},
        BadInput{"MapWithoutLimit",
                 [] {
                   stoich::empirical_candidates(stoich::composition_of({{"C", 40.0}}),
                                                EmpiricalSearch{});
                 },
                 "a composition without the precision of its shares needs "
                 "a limit"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Molecular, RefusesBadInput,
    ::testing::Values(
        BadInput{"Empty", [] { stoich::molecular_candidates(shares({}), 180); },
                 "the composition is empty"},
        BadInput{"ZeroShare",
                 [] {
                   stoich::molecular_candidates(shares({{"C", 0, 0}, {"H", 60, 0}}), 180);
                 },
                 "the share of C must be a positive finite number, not 0"},
        BadInput{"ZeroMolarMass", [] { stoich::molecular_candidates(kGlucose, 0); },
                 "the molar mass must be a positive finite number, not 0"},
        BadInput{"InfiniteMolarMass", [] { stoich::molecular_candidates(kGlucose, kInf); },
                 "the molar mass must be a positive finite number, not inf"},
        BadInput{"NaNMolarMass", [] { stoich::molecular_candidates(kGlucose, kNaN); },
                 "the molar mass must be a positive finite number, not nan"},
        BadInput{"ZeroTolerance", [] { stoich::molecular_candidates(kGlucose, 180, tolerance(0)); },
                 "the mass tolerance must lie between 0 and 100 %, not 0"},
        BadInput{"WholeTolerance",
                 [] { stoich::molecular_candidates(kGlucose, 180, tolerance(100)); },
                 "the mass tolerance must lie between 0 and 100 %, not 100"},
        BadInput{"NegativeLimit",
                 [] { stoich::molecular_candidates(kGlucose, 180, molecular_limit(-0.4)); },
                 "the limit must lie between 0 and 100 points, not -0.4"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

struct Analysis {
  const char* name;
  const char* composition;  // with the noise of an elemental analysis
  double molar_mass;        // within 1 % of the true one
  const char* formula;
  ValenceRule rule;
};

void PrintTo(const Analysis& c, std::ostream* os) { *os << c.composition << " " << c.molar_mass; }

// Found percentages off by up to 0.3 points and a measured molar mass: the
// molecular formula of least deviation that can exist.
class MolecularFromAnalysis : public ::testing::TestWithParam<Analysis> {};

TEST_P(MolecularFromAnalysis, GivesTheMolecularFormula) {
  const Analysis& c = GetParam();
  const stoich::MolecularResult result = molecular(c.composition, c.molar_mass);
  EXPECT_EQ(result.candidates.front().formula, c.formula) << c.composition;
  EXPECT_EQ(result.valence_rule, c.rule) << c.composition;
}

constexpr auto kOrganic = ValenceRule::rings_and_double_bonds;
constexpr auto kMainGroup = ValenceRule::even_electrons;
constexpr auto kNoRule = ValenceRule::none;

INSTANTIATE_TEST_SUITE_P(
    KnownCompounds, MolecularFromAnalysis,
    ::testing::Values(
        Analysis{"Glucose", "C=39.96 H=7.00 O=53.39", 181.5, "C6H12O6", kOrganic},
        Analysis{"Sucrose", "C=42.19 H=6.47 O=51.57", 343.9, "C12H22O11", kOrganic},
        Analysis{"Morphine", "C=71.49 H=6.42 N=4.98 O=16.66", 287.4, "C17H19NO3", kOrganic},
        Analysis{"PenicillinG", "C=57.22 H=5.37 N=8.61 O=18.99 S=9.87", 335.3, "C16H18N2O4S",
                 kOrganic},
        Analysis{"Diazepam", "C=67.27 H=4.63 Cl=12.43 N=9.58 O=5.48", 282.3, "C16H13ClN2O",
                 kOrganic},
        Analysis{"Chloroquine", "C=67.88 H=8.14 Cl=11.20 N=13.38", 320.4, "C18H26ClN3", kOrganic},
        Analysis{"Nitroglycerin", "C=15.79 H=2.00 N=18.77 O=63.58", 226.8, "C3H5N3O9", kOrganic},
        Analysis{"Cholesterol", "C=83.59 H=12.00 O=4.42", 383.7, "C27H46O", kOrganic},
        Analysis{"BetaCarotene", "C=89.59 H=10.75", 535.2, "C40H56", kOrganic},
        Analysis{"CopperSulfatePentahydrate", "Cu=25.48 H=4.04 O=57.63 S=12.69", 249.7, "CuH10O9S",
                 kNoRule},
        Analysis{"WashingSoda", "C=4.22 H=7.27 Na=16.10 O=72.44", 288.5, "CH20Na2O13", kMainGroup},
        Analysis{"PotassiumAlum", "Al=5.82 H=5.39 K=8.49 O=67.58 S=13.49", 470.8, "AlH24KO20S2",
                 kMainGroup},
        Analysis{"Borax", "B=11.21 H=5.48 Na=11.93 O=71.61", 383.0, "B4H20Na2O17", kMainGroup},
        Analysis{"Magnetite", "Fe=72.48 O=27.42", 231.8, "Fe3O4", kNoRule},
        Analysis{"AmmoniumNitrate", "H=5.24 N=34.97 O=60.07", 80.5, "H4N2O3", kMainGroup}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(MolecularCandidates, AreRankedByDeviationWithinTheMassWindow) {
  const double molar_mass = 249.7;
  const stoich::MolecularResult result = molecular("Cu=25.48 H=4.04 O=57.63 S=12.69", molar_mass);
  std::vector<std::string> formulas;
  for (const Candidate& c : result.candidates) formulas.push_back(c.formula);
  EXPECT_EQ(formulas, (std::vector<std::string>{"CuH10O9S", "CuH11O9S", "CuH9O9S"}));
  const std::map<std::string, double> given{{"Cu", 25.48}, {"H", 4.04}, {"O", 57.63}, {"S", 12.69}};
  for (size_t k = 0; k < result.candidates.size(); ++k) {
    const Candidate& c = result.candidates[k];
    EXPECT_NEAR(c.deviation, deviation_of(c.formula, given), 1e-12) << c.formula;
    EXPECT_LE(c.deviation, 0.4) << c.formula;
    EXPECT_LE(std::fabs(stoich::molar_mass(c.formula) - molar_mass), 0.01 * molar_mass)
        << c.formula;
    if (k > 0) {
      EXPECT_LE(result.candidates[k - 1].deviation, c.deviation) << c.formula;
    }
  }
}

TEST(MolecularCandidates, MultiplierIsTimesTheEmpiricalFormula) {
  const stoich::MolecularResult result = molecular("C=40.0 H=6.7 O=53.3", 180.16);
  ASSERT_EQ(result.candidates.size(), 1u);
  EXPECT_EQ(result.candidates[0].formula, "C6H12O6");
  EXPECT_EQ(result.candidates[0].multiplier, 6u);
}

TEST(MolecularCandidates, GramsAreScaledToPercent) {
  const stoich::MolecularResult grams = molecular("C=4.00 H=0.67 O=5.33", 180.16);
  EXPECT_EQ(grams.candidates.front().formula, "C6H12O6");
  EXPECT_NEAR(grams.candidates.front().deviation,
              molecular("C=40.0 H=6.7 O=53.3", 180.16).candidates.front().deviation, 1e-12);
}

TEST(MolecularCandidates, ValenceRulesDropWhatCannotExist) {
  // Chloroquine's analysis fits C18H25ClN3 best, which has half a double bond.
  const char* const chloroquine = "C=67.88 H=8.14 Cl=11.20 N=13.38";
  MolecularSearch plain;
  plain.valence_rules = false;
  const stoich::MolecularResult without = molecular(chloroquine, 320.4, plain);
  EXPECT_EQ(without.valence_rule, ValenceRule::none);
  EXPECT_EQ(without.candidates.front().formula, "C18H25ClN3");
  const stoich::MolecularResult with = molecular(chloroquine, 320.4);
  EXPECT_EQ(with.dropped, 1u);
  EXPECT_EQ(with.candidates.front().formula, "C18H26ClN3");

  // The methyl radical fits, and nothing else does.
  EXPECT_EQ(molecular("C=79.89 H=20.11", 15.03, plain).candidates.front().formula, "CH3");
  try {
    molecular("C=79.89 H=20.11", 15.03);
    ADD_FAILURE() << "the methyl radical was kept";
  } catch (const std::domain_error& e) {
    EXPECT_STREQ(e.what(),
                 "no formula within 1 % of 15.03 g/mol fits the composition "
                 "within 0.4 points; 1 formula that would (CH3) cannot exist by the valence rules");
  }

  // Sulfur counts with its highest valence: CF3SF5 is kept.
  EXPECT_EQ(molecular("C=6.13 F=77.52 S=16.35", 196.1).candidates.front().formula, "CF8S");
}

TEST(MolecularCandidates, NothingFitsNamesTheClosest) {
  struct Case {
    const char* composition;
    double molar_mass;
    double limit;
    const char* message;
  };
  for (const Case& c : {
           Case{"C=40.0 H=6.7 O=53.3", 100, 0.4,
                "no formula within 1 % of 100 g/mol fits the composition "
                "within 0.4 points; the closest, C4H4O3 (100.073 g/mol), is off by 8.009 points"},
           Case{"C=40.0 H=6.7 O=53.3", 180.16, 0.001,
                "no formula within 1 % of 180.16 g/mol fits the "
                "composition within 0.001 points; the closest, C6H12O6 (180.156 g/mol), is off "
                "by 0.016 points"},
           // Iron alone weighs more than the molar mass allows.
           Case{"Fe=72.36 O=27.64", 20, 0.4,
                "no formula within 1 % of 20 g/mol fits the composition "
                "within 0.4 points; the nearest whole counts, FeO (71.849 g/mol), are off by "
                "5.372 points"},
       }) {
    try {
      molecular(c.composition, c.molar_mass, molecular_limit(c.limit));
      ADD_FAILURE() << c.composition << " fitted " << c.molar_mass;
    } catch (const std::domain_error& e) {
      EXPECT_STREQ(e.what(), c.message) << c.composition << " " << c.molar_mass;
    }
  }
}

TEST(MolecularCandidates, ShortOnWildInput) {
  // A trace element and a huge molar mass: bounded work, a clear refusal.
  try {
    molecular("C=0.001 H=99.999", 1e7, molecular_limit(50));
    ADD_FAILURE() << "searched without bound";
  } catch (const std::domain_error& e) {
    EXPECT_STREQ(e.what(),
                 "too many formulas to try; state a tighter limit or a "
                 "molar mass");
  }
}

// The rows both faces show beside the working: the formula's share and the
// limit it had, in the unit of the data.
TEST(CheckShares, FormulaSharesAndLimitsInTheUnitOfTheData) {
  const auto shares = stoich::read_composition("C=40.0 H=6.71 O=53.28");
  const auto formaldehyde = stoich::mass_composition("CH2O");
  const auto rows = stoich::check_shares(shares, "CH2O", 1.0, std::nullopt);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].symbol, "C");
  EXPECT_EQ(rows[0].count, 1u);
  EXPECT_EQ(rows[0].calculated, formaldehyde[0].percent);
  EXPECT_EQ(rows[0].limit, stoich::precision_limit(40.0, 1));
  EXPECT_EQ(rows[1].limit, stoich::precision_limit(6.71, 2));

  // Grams: shares of a 50 g total, and one limit of 0.4 points for all.
  const auto grams = stoich::read_composition("Fe=34.97 O=15.03");
  const auto hematite = stoich::check_shares(grams, "Fe2O3", 2.0, 0.4);
  EXPECT_EQ(hematite[0].count, 2u);
  EXPECT_EQ(hematite[0].calculated, stoich::mass_composition("Fe2O3")[0].percent / 2.0);
  EXPECT_EQ(hematite[1].limit, 0.2);
  EXPECT_THROW(stoich::check_shares(grams, "FeS", 2.0, 0.4), std::invalid_argument);
}

}  // namespace
