// The two tables of atomic weights through every routine that weighs: molar
// masses to the last bit with either table, the refusal of a symbol that the
// table in use lacks, and the uncertainty of a molar mass.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <stoichiometry/candidates.h>
#include <stoichiometry/composition.h>
#include <stoichiometry/element.h>
#include <stoichiometry/empirical.h>
#include <stoichiometry/equation.h>
#include <stoichiometry/formula.h>
#include <stoichiometry/number_text.h>
#include <stoichiometry/weights.h>

#include "test_names.h"

namespace {

using stoich::WeightTable;
constexpr WeightTable kOriginal = WeightTable::original;
constexpr WeightTable kStandard = WeightTable::standard;

std::uint64_t bits(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

using Terms = std::vector<std::pair<const char*, std::uint64_t>>;

// The sum as formula.h documents it, written out term by term in the
// byte-wise order of the symbols, with the weights of weights.h.
double sum_of(const Terms& terms, WeightTable table, std::int64_t charge = 0) {
  double mass = 0.0;
  for (const auto& [symbol, count] : terms) {
    mass = mass + static_cast<double>(count) * *stoich::atomic_weight(symbol, table);
  }
  return mass - static_cast<double>(charge) * stoich::kElectronMass;
}

struct MassCase {
  const char* formula;
  Terms terms;  // byte-wise order
  std::int64_t charge;
  const char* original;  // to 3 decimals; "" where the original table lacks an element
  const char* standard;
};

void PrintTo(const MassCase& c, std::ostream* os) { *os << c.formula; }

class BothTables : public ::testing::TestWithParam<MassCase> {};

TEST_P(BothTables, MolarMassIsTheDocumentedSumAndTheTextbookFigure) {
  const MassCase& c = GetParam();
  for (const auto& [table, figure] : {std::pair{kOriginal, c.original}, {kStandard, c.standard}}) {
    SCOPED_TRACE(stoich::table_name(table));
    if (*figure == '\0') {
      EXPECT_THROW(stoich::molar_mass(c.formula, table), stoich::input_error);
      continue;
    }
    const double mass = stoich::molar_mass(c.formula, table);
    EXPECT_EQ(bits(mass), bits(sum_of(c.terms, table, c.charge)));
    EXPECT_EQ(stoich::fixed(mass, 3), figure);
    // The summary and the composition weigh with the same table.
    const stoich::FormulaSummary summary = stoich::summarize(c.formula, table);
    EXPECT_EQ(bits(summary.molar_mass), bits(mass));
    const std::vector<stoich::ElementShare> shares = stoich::mass_composition(c.formula, table);
    ASSERT_EQ(shares.size(), c.terms.size());
    for (const stoich::ElementShare& share : shares) {
      const double weight = *stoich::atomic_weight(share.symbol, table);
      EXPECT_EQ(bits(share.mass), bits(static_cast<double>(share.count) * weight)) << share.symbol;
    }
  }
  // The default is the standard table, as every face shows.
  EXPECT_EQ(bits(stoich::molar_mass(c.formula)), bits(stoich::molar_mass(c.formula, kStandard)));
}

INSTANTIATE_TEST_SUITE_P(
    Compounds, BothTables,
    ::testing::Values(MassCase{"Fe2O3", {{"Fe", 2}, {"O", 3}}, 0, "159.697", "159.687"},
                      MassCase{"CaCO3", {{"C", 1}, {"Ca", 1}, {"O", 3}}, 0, "100.088", "100.086"},
                      MassCase{"Ca(OH)2", {{"Ca", 1}, {"H", 2}, {"O", 2}}, 0, "74.094", "74.092"},
                      MassCase{"Ar", {{"Ar", 1}}, 0, "39.948", "39.950"},
                      MassCase{"KMnO4", {{"K", 1}, {"Mn", 1}, {"O", 4}}, 0, "158.034", "158.032"},
                      MassCase{"MnO4-", {{"Mn", 1}, {"O", 4}}, -1, "118.937", "118.935"},
                      MassCase{"H2SeO4", {{"H", 2}, {"O", 4}, {"Se", 1}}, 0, "144.972", "144.983"},
                      MassCase{
                          "Na2SeO3", {{"Na", 2}, {"O", 3}, {"Se", 1}}, 0, "172.937", "172.948"},
                      MassCase{"EuCl3", {{"Cl", 3}, {"Eu", 1}}, 0, "258.350", "258.310"},
                      MassCase{"Yb2O3", {{"O", 3}, {"Yb", 2}}, 0, "394.077", "394.097"},
                      MassCase{"LuCl3", {{"Cl", 3}, {"Lu", 1}}, 0, "281.350", "281.320"},
                      MassCase{"ZrO2", {{"O", 2}, {"Zr", 1}}, 0, "123.222", "123.220"},
                      MassCase{"C6H12O6", {{"C", 6}, {"H", 12}, {"O", 6}}, 0, "180.156", "180.156"},
                      MassCase{"RaCl2", {{"Cl", 2}, {"Ra", 1}}, 0, "", "296.900"},
                      MassCase{"Fr2SO4", {{"Fr", 2}, {"O", 4}, {"S", 1}}, 0, "", "542.056"},
                      MassCase{"Ac^3+", {{"Ac", 1}}, 3, "", "226.998"}),
    test_names::ByValue{});

// The two tables give the same bits wherever their weights agree: every
// element but the nine whose weights CIAAW has revised since, the eight
// whose longest-lived isotope the original table names otherwise, and those
// the original table lacks.
TEST(BothTables, AgreeOutsideTheRevisedElements) {
  const std::set<std::string> revised{"Ar", "Ca", "Mn", "Fe", "Se", "Zr", "Eu", "Yb", "Lu",
                                      "Lr", "Db", "Sg", "Hs", "Mt", "Rg", "Nh", "Mc"};
  const std::set<std::string> standard_only{"Po", "At", "Rn", "Fr", "Ra", "Ac"};
  std::size_t differ = 0;
  for (std::size_t k = 0; k < stoich::element_count(); ++k) {
    const std::string symbol(stoich::element_at(k).symbol);
    SCOPED_TRACE(symbol);
    const std::string formula = symbol + "3";
    const double standard = stoich::molar_mass(formula, kStandard);
    EXPECT_EQ(bits(standard), bits(3.0 * stoich::standard_weight(symbol)->value));
    if (standard_only.count(symbol)) {
      EXPECT_THROW(stoich::molar_mass(formula, kOriginal), stoich::input_error);
      continue;
    }
    const double original = stoich::molar_mass(formula, kOriginal);
    EXPECT_EQ(bits(original), bits(3.0 * Element::getWeight(symbol)));
    if (revised.count(symbol)) {
      EXPECT_NE(original, standard);
      ++differ;
    } else {
      EXPECT_EQ(bits(original), bits(standard));
    }
  }
  EXPECT_EQ(differ, revised.size());
}

stoich::EmpiricalOptions original_rule() {
  stoich::EmpiricalOptions options;
  options.weights = kOriginal;
  return options;
}

stoich::EmpiricalSearch original_search() {
  stoich::EmpiricalSearch search;
  search.weights = kOriginal;
  return search;
}

// In words of no face's: each face adds how the table is chosen.
const std::string kRaInStandardOnly =
    "\"Ra\" is not in the original table of atomic weights; the standard table has it";

// A symbol that the table in use lacks, refused where it stands, by every
// reader that takes a table; the message names the table that has it.
TEST(BothTables, ASymbolOfTheOtherTableIsRefusedWithItsName) {
  struct Refusal {
    const char* name;
    std::function<void()> call;
    std::optional<std::size_t> offset;
    std::string reason;
    std::vector<std::string> names = {"Ra"};
  };
  const stoich::Composition radium_chloride{{"Cl", 23.88, 2}, {"Ra", 76.12, 2}};
  const Refusal cases[] = {
      {"Formula", [] { stoich::read_species("RaCl2", kOriginal); }, 0, kRaInStandardOnly},
      {"Inside", [] { stoich::summarize("Ca(OH)2.RaCl2", kOriginal); }, 8, kRaInStandardOnly},
      {"ElementCounts", [] { stoich::element_counts("Cl2Ra", kOriginal); }, 3, kRaInStandardOnly},
      {"Share", [] { stoich::read_composition("Cl=23.88 Ra=76.12", kOriginal); }, 9,
       kRaInStandardOnly},
      {"Empirical", [&] { stoich::empirical(radium_chloride, original_rule()); }, std::nullopt,
       kRaInStandardOnly},
      {"Candidates", [&] { stoich::empirical_candidates(radium_chloride, original_search()); },
       std::nullopt, kRaInStandardOnly},
      {"Analysis",
       [] {
         stoich::check_analysis("RaCl2", {{"Cl", 23.9, 1}}, stoich::kAnalysisLimit, kOriginal);
       },
       0, kRaInStandardOnly},
      {"Equation", [] { stoich::read_equation("Cl2 + Ra -> RaCl2", kOriginal); }, 6,
       kRaInStandardOnly},
      {"Amount", [] { stoich::read_amount("RaCl2=3g", kOriginal); }, 0, kRaInStandardOnly},
      {"Neither",
       [] { stoich::read_species("RaXx", kStandard); },
       2,
       "unknown element symbol \"Xx\"",
       {"Xx"}},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      ADD_FAILURE() << "accepted";
    } catch (const stoich::input_error& e) {
      EXPECT_EQ(e.code(), stoich::errc::unknown_element);
      EXPECT_EQ(e.offset(), c.offset);
      EXPECT_EQ(e.reason(), c.reason);
      EXPECT_EQ(e.names(), c.names);
    }
  }
}

// The routines of element.h know the original table only, and keep their
// message for a symbol it lacks.
TEST(BothTables, TheRootRoutinesKeepTheirMessages) {
  try {
    find_empirical("RaCl2");
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "find_empirical: at position 1: unknown element symbol \"Ra\"");
  }
  try {
    empirical_formula({{"Cl", 23.88}, {"Ra", 76.12}});
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "empirical_formula: unknown element symbol \"Ra\"");
  }
}

TEST(BothTables, TheSearchesWeighWithTheTableChosen) {
  // Radium chloride from its composition with the standard weights.
  const stoich::Composition shares = stoich::read_composition("Cl=23.88 Ra=76.12", kStandard);
  stoich::EmpiricalOptions options;
  options.weights = kStandard;
  const stoich::EmpiricalResult checked = stoich::empirical(shares, options);
  EXPECT_EQ(checked.formula, "Cl2Ra");
  ASSERT_EQ(checked.steps.size(), 2u);
  for (const stoich::EmpiricalStep& step : checked.steps) {
    EXPECT_EQ(bits(step.weight), bits(*stoich::atomic_weight(step.symbol, kStandard)));
    EXPECT_EQ(bits(step.moles), bits(step.share / step.weight));
  }
  options.molar_mass = 296.9;
  const stoich::EmpiricalResult molecular = stoich::empirical(shares, options);
  ASSERT_TRUE(molecular.molecular.has_value());
  EXPECT_EQ(molecular.molecular->formula, "Cl2Ra");
  options.rule = stoich::EmpiricalRule::ratio;
  EXPECT_EQ(stoich::empirical(shares, options).molecular->formula, "Cl2Ra");
  EXPECT_EQ(stoich::molecular_formula("Cl2Ra", 593.8, kStandard), "Cl4Ra2");
}

TEST(BothTables, IronOxideWorkedOutWithEachTable) {
  // Hematite is 69.94 % iron with the standard weights (111.69 / 159.687).
  const stoich::Composition hematite = stoich::read_composition("Fe=69.94 O=30.06");
  for (const WeightTable table : {kOriginal, kStandard}) {
    SCOPED_TRACE(stoich::table_name(table));
    stoich::EmpiricalOptions options;
    options.weights = table;
    const stoich::EmpiricalResult r = stoich::empirical(hematite, options);
    EXPECT_EQ(r.formula, "Fe2O3");
    EXPECT_EQ(bits(r.steps[0].weight), bits(*stoich::atomic_weight("Fe", table)));
    const std::vector<stoich::ShareCheck> checks =
        stoich::check_shares(hematite, "Fe2O3", r.scale, std::nullopt, table);
    EXPECT_EQ(bits(checks[0].calculated),
              bits(stoich::mass_composition("Fe2O3", table)[0].percent / r.scale));
    const stoich::Analysis a = stoich::check_analysis("Fe2O3", hematite, 0.4, table);
    EXPECT_EQ(bits(a.rows[0].calculated),
              bits(stoich::mass_composition("Fe2O3", table)[0].percent));
    const stoich::Yield y =
        stoich::yields("2 Fe2O3 -> 4 Fe + 3 O2", {{"Fe2O3", 100.0, stoich::Unit::grams}}, table);
    EXPECT_EQ(bits(y.rows[0].molar_mass), bits(stoich::molar_mass("Fe2O3", table)));
    EXPECT_EQ(bits(y.rows[0].given_moles), bits(100.0 / stoich::molar_mass("Fe2O3", table)));
  }
  // Iron's share of hematite: 69.943 % with the standard weights, 69.945 %
  // with the original ones.
  EXPECT_EQ(stoich::fixed(stoich::mass_composition("Fe2O3", kStandard)[0].percent, 3), "69.943");
  EXPECT_EQ(stoich::fixed(stoich::mass_composition("Fe2O3", kOriginal)[0].percent, 3), "69.945");
}

TEST(BothTables, EquationsReadTheSymbolsOfTheTableChosen) {
  const stoich::Yield y =
      stoich::yields("Ra + Cl2 -> RaCl2", {{"Ra", 2.26, stoich::Unit::grams}}, kStandard);
  EXPECT_EQ(y.limiting, std::vector<std::string>{"Ra"});
  EXPECT_EQ(bits(y.rows[2].molar_mass), bits(226.0 + 2 * 35.45));
  EXPECT_EQ(stoich::balance("Ra + H2O -> Ra(OH)2 + H2", kStandard).text,
            "Ra + 2 H2O -> Ra(OH)2 + H2");
  EXPECT_EQ(stoich::read_amount("RaCl2=3g", kStandard).value, 3.0);
  EXPECT_THROW(stoich::balance("Ra + H2O -> Ra(OH)2 + H2", kOriginal), stoich::input_error);
}

// The uncertainty of a molar mass by hand: u = sqrt(sum over the elements of
// (count x u(element))^2), with u from data/standard_atomic_weights.tsv.
struct UncertaintyCase {
  const char* formula;
  std::optional<double> expected;  // by hand; empty where none is known
  const char* shown;               // to 3 decimals
};

void PrintTo(const UncertaintyCase& c, std::ostream* os) { *os << c.formula; }

class Uncertainty : public ::testing::TestWithParam<UncertaintyCase> {};

TEST_P(Uncertainty, CountsAddLinearlyElementsInQuadrature) {
  const UncertaintyCase& c = GetParam();
  const stoich::Species species = stoich::read_species(c.formula, kStandard);
  const std::optional<double> u = stoich::molar_mass_uncertainty(species, kStandard);
  ASSERT_EQ(u.has_value(), c.expected.has_value());
  EXPECT_EQ(stoich::summarize(c.formula, kStandard).uncertainty, u);
  if (!u) return;
  EXPECT_NEAR(*u, *c.expected, 1e-12);
  EXPECT_EQ(stoich::fixed(*u, 3), c.shown);
  // The original table states no uncertainties.
  EXPECT_FALSE(stoich::molar_mass_uncertainty(species, kOriginal).has_value());
  EXPECT_FALSE(stoich::summarize(c.formula, kOriginal).uncertainty.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    ByHand, Uncertainty,
    ::testing::Values(
        // u(C) 0.002, u(H) 0.0002, u(O) 0.001: 6 x 0.002, 12 x 0.0002, 6 x 0.001.
        UncertaintyCase{"C6H12O6", std::sqrt(0.012 * 0.012 + 0.0024 * 0.0024 + 0.006 * 0.006),
                        "0.014"},
        // Six atoms of carbon share one weight: 6 x 0.002, not sqrt(6) x 0.002.
        UncertaintyCase{"C6", 0.012, "0.012"},
        UncertaintyCase{"(CH2)3C3H6", std::sqrt(0.012 * 0.012 + 0.0024 * 0.0024), "0.012"},
        // u(Fe) 0.002, u(O) 0.001: sqrt(0.004^2 + 0.003^2).
        UncertaintyCase{"Fe2O3", 0.005, "0.005"},
        // Lead's weight varies most in nature: 1.1; u(Cl) 0.01.
        UncertaintyCase{"PbCl2", std::sqrt(1.1 * 1.1 + 0.02 * 0.02), "1.100"},
        // The electron's mass counts as exact.
        UncertaintyCase{"SO4^2-", std::sqrt(0.004 * 0.004 + 0.02 * 0.02), "0.020"},
        UncertaintyCase{"e-", 0.0, "0.000"},
        // A mass number is no standard atomic weight: no uncertainty known.
        UncertaintyCase{"RaCl2", std::nullopt, ""}, UncertaintyCase{"TcO4-", std::nullopt, ""},
        // u(U) 0.01, u(N) 0.001, u(O) 0.001.
        UncertaintyCase{"UO2(NO3)2", std::sqrt(0.01 * 0.01 + 0.002 * 0.002 + 0.008 * 0.008),
                        "0.013"}),
    test_names::ByValue{});
TEST(Uncertainty, AHandMadeSpeciesIsCheckedAsTheMolarMassChecksIt) {
  stoich::Species s;
  s.counts = {{"H", 2}, {"Xx", 1}};
  EXPECT_THROW(stoich::molar_mass_uncertainty(s, kStandard), stoich::input_error);
  s.counts = {{"H", 2}, {"Po", 1}};
  EXPECT_FALSE(stoich::molar_mass_uncertainty(s, kStandard).has_value());
  EXPECT_THROW(stoich::molar_mass_uncertainty(s, kOriginal), stoich::input_error);
}

}  // namespace
