#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <stoichiometry/element.h>
#include <stoichiometry/formula.h>
#include <stoichiometry/weights.h>

#include "capture.h"
#include "test_names.h"

namespace {

// Values worked out with the original table (Element's).
constexpr stoich::WeightTable kOriginal = stoich::WeightTable::original;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The published list, kept apart from the source's own table.
const char kWeights[] =
    "H 1.008 He 4.0026 Li 6.94 Be 9.0122 B 10.81 C 12.011 N 14.007 O 15.999 F 18.998 Ne 20.18 "
    "Na 22.99 Mg 24.305 Al 26.982 Si 28.085 P 30.974 S 32.06 Cl 35.45 K 39.098 Ar 39.948 "
    "Ca 40.08 Sc 44.956 Ti 47.867 V 50.942 Cr 51.996 Mn 54.94 Fe 55.85 Ni 58.693 Co 58.933 "
    "Cu 63.546 Zn 65.38 Ga 69.723 Ge 72.63 As 74.922 Se 78.96 Br 79.904 Kr 83.798 Rb 85.468 "
    "Sr 87.62 Y 88.906 Zr 91.224 Nb 92.906 Mo 95.95 Tc 98 Ru 101.07 Rh 102.91 Pd 106.42 "
    "Ag 107.87 Cd 112.41 In 114.82 Sn 118.71 Sb 121.76 Te 127.6 I 126.9 Xe 131.29 Cs 132.91 "
    "Ba 137.33 La 138.91 Ce 140.12 Pr 140.91 Nd 144.24 Pm 145 Sm 150.36 Eu 152.0 Gd 157.25 "
    "Tb 158.93 Dy 162.5 Ho 164.93 Er 167.26 Tm 168.93 Yb 173.04 Lu 175.0 Hf 178.49 Ta 180.95 "
    "W 183.84 Re 186.21 Os 190.23 Ir 192.22 Pt 195.08 Au 196.97 Hg 200.59 Tl 204.38 Pb 207.2 "
    "Bi 208.98 Th 232.04 Pa 231.04 U 238.03 Np 237 Pu 244 Am 243 Cm 247 Bk 247 Cf 251 Es 252 "
    "Fm 257 Md 258 No 259 Lr 262 Rf 267 Db 270 Sg 271 Bh 270 Hs 277 Mt 276 Ds 281 Rg 280 "
    "Cn 285 Nh 284 Fl 289 Mc 288 Lv 293 Ts 294 Og 294";

std::map<std::string, double> published_weights() {
  std::map<std::string, double> weights;
  std::istringstream in(kWeights);
  std::string symbol;
  std::string weight;
  while (in >> symbol >> weight) weights[symbol] = std::stod(weight);
  return weights;
}

bool resolves(const std::string& symbol) {
  try {
    Element::getWeight(symbol);
    return true;
  } catch (const std::out_of_range&) {
    return false;
  }
}

TEST(AtomicWeights, WellKnownWeightsAreExact) {
  EXPECT_EQ(Element::getWeight("H"), 1.008);
  EXPECT_EQ(Element::getWeight("He"), 4.0026);
  EXPECT_EQ(Element::getWeight("C"), 12.011);
  EXPECT_EQ(Element::getWeight("Ca"), 40.08);
  EXPECT_EQ(Element::getWeight("Fe"), 55.85);
  EXPECT_EQ(Element::getWeight("Eu"), 152.0);
  EXPECT_EQ(Element::getWeight("Tc"), 98.0);
  EXPECT_EQ(Element::getWeight("Og"), 294.0);
}

TEST(AtomicWeights, MissingSymbolsRaiseOutOfRange) {
  for (const std::string symbol : {"Po", "At", "Rn", "Fr", "Ra", "Ac", "", " Fe", "Fe ", "c", "ca",
                                   "CA", "FE", "Fee", "Uuo", "Hydrogen"}) {
    try {
      Element::getWeight(symbol);
      ADD_FAILURE() << "'" << symbol << "' resolved";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "map::at") << symbol;
    }
  }
}

// Every symbol of the published list, and no other one- or two-letter
// string, resolves, each to exactly its published weight; failed lookups
// before this leave the table as it was.
TEST(AtomicWeights, TableHoldsExactlyThePublishedList) {
  for (int n = 0; n < 50; ++n) EXPECT_FALSE(resolves("Xx"));

  const auto expected = published_weights();
  ASSERT_EQ(expected.size(), 112u);
  std::set<std::string> found;
  for (char upper = 'A'; upper <= 'Z'; ++upper) {
    const std::string one(1, upper);
    if (resolves(one)) found.insert(one);
    for (char lower = 'a'; lower <= 'z'; ++lower) {
      const std::string two{upper, lower};
      if (resolves(two)) found.insert(two);
    }
  }
  EXPECT_EQ(found.size(), 112u);
  for (const auto& [symbol, weight] : expected) {
    ASSERT_TRUE(found.count(symbol)) << symbol;
    EXPECT_EQ(Element::getWeight(symbol), weight) << symbol;
  }
}

// The lookups without exceptions give what Element::getWeight gives, for
// every element of the periodic table, and nothing where it raises.
TEST(WeightLookups, AgreeWithTheTableForEveryElement) {
  ASSERT_EQ(stoich::element_count(), 118u);
  const std::set<std::string> not_in_table{"Po", "At", "Rn", "Fr", "Ra", "Ac"};
  std::size_t weighed = 0;
  for (std::size_t k = 0; k < stoich::element_count(); ++k) {
    const stoich::ElementInfo& e = stoich::element_at(k);
    const std::string symbol(e.symbol);
    EXPECT_EQ(e.number, static_cast<int>(k) + 1) << symbol;
    const std::optional<stoich::ElementInfo> found = stoich::element_of(symbol);
    ASSERT_TRUE(found.has_value()) << symbol;
    EXPECT_EQ(found->number, e.number) << symbol;
    const std::optional<double> weight = stoich::original_weight(symbol);
    EXPECT_EQ(weight.has_value(), resolves(symbol)) << symbol;
    EXPECT_EQ(weight.has_value(), not_in_table.count(symbol) == 0) << symbol;
    if (!weight) continue;
    ++weighed;
    EXPECT_EQ(*weight, Element::getWeight(symbol)) << symbol;
    // The formula reader knows exactly these symbols, with the same weight.
    EXPECT_EQ(stoich::molar_mass(symbol, kOriginal), Element::getWeight(symbol)) << symbol;
  }
  EXPECT_EQ(weighed, 112u);
  for (const std::string& symbol : not_in_table) {
    EXPECT_THROW(stoich::molar_mass(symbol, kOriginal), stoich::input_error) << symbol;
  }
}

TEST(WeightLookups, AbsentSymbolsGiveNothing) {
  const std::vector<std::string> absent{
      "", "Xx", "h", "c", "CA", "Ca ", " Ca", "Hee", "Uuo", "Q", "Hydrogen", std::string("H\0", 2)};
  for (const std::string& symbol : absent) {
    EXPECT_FALSE(stoich::original_weight(symbol).has_value()) << symbol;
    EXPECT_FALSE(stoich::element_of(symbol).has_value()) << symbol;
    EXPECT_FALSE(resolves(symbol)) << symbol;
  }
}

std::string ratios_of(const std::map<std::string, double>& elms) {
  CaptureCout capture;
  EXPECT_EQ(Element::find_empirical(elms), "");
  return capture.text();
}

// The share of `symbol` whose amount in moles is exactly `amount`.
double share_for(double amount, const std::string& symbol) {
  const double weight = Element::getWeight(symbol);
  double share = amount * weight;
  for (int step = 0; share / weight != amount && step < 64; ++step) {
    share = std::nextafter(share, share / weight < amount ? kInf : -kInf);
  }
  EXPECT_EQ(share / weight, amount) << symbol;
  return share;
}

// Grams such that H's ratio to O is exactly `ratio` (O amounts to 1 mole).
std::map<std::string, double> hydrogen_to_oxygen(double ratio) {
  return {{"H", share_for(ratio, "H")}, {"O", Element::getWeight("O")}};
}

TEST(MoleRatios, WorkedExample) {
  EXPECT_EQ(ratios_of({{"C", 49.3}, {"H", 6.9}, {"O", 43.8}}),
            "Element C has this many moles: 1.5\n"
            "Element H has this many moles: 2.51\n"
            "Element O has this many moles: 1\n");
}

TEST(MoleRatios, EmptyAndSingleCompositions) {
  EXPECT_EQ(ratios_of({}), "");
  EXPECT_EQ(ratios_of({{"Fe", 12.5}}), "Element Fe has this many moles: 1\n");
}

TEST(MoleRatios, LinesFollowTheByteOrderOfTheSymbols) {
  std::map<std::string, double> elms;
  for (const char* symbol : {"O", "H", "Cl", "Ca", "C"}) elms[symbol] = 10.0;
  const std::string out = ratios_of(elms);
  std::vector<std::string> order;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) order.push_back(line.substr(8, 2));
  EXPECT_EQ(order, (std::vector<std::string>{"C ", "Ca", "Cl", "H ", "O "}));
}

struct RoundingCase {
  double ratio;
  const char* printed;
};

void PrintTo(const RoundingCase& c, std::ostream* os) { *os << c.printed; }

class MoleRatioRounding : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(MoleRatioRounding, RoundsUpToHundredthsOnTheDouble) {
  const RoundingCase& c = GetParam();
  EXPECT_EQ(ratios_of(hydrogen_to_oxygen(c.ratio)), std::string("Element H has this many moles: ") +
                                                        c.printed +
                                                        "\nElement O has this many moles: 1\n");
}

INSTANTIATE_TEST_SUITE_P(Ratios, MoleRatioRounding,
                         ::testing::Values(RoundingCase{2.0, "2"}, RoundingCase{1.005, "1.01"},
                                           RoundingCase{std::nextafter(2.0, 3.0), "2.01"},
                                           RoundingCase{1.1, "1.11"}, RoundingCase{2.2, "2.21"},
                                           RoundingCase{1.5, "1.5"}, RoundingCase{2.51, "2.51"},
                                           RoundingCase{12345.671, "12345.7"},
                                           RoundingCase{1e6, "1e+06"}),
                         test_names::ByValue{});

// Compares the lines, with the sign of a NaN left to the platform.
void expect_lines(const std::string& out, const std::vector<std::string>& expected) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const auto nan = line.rfind("-nan");
    if (nan != std::string::npos && nan + 4 == line.size()) line.erase(nan, 1);
    lines.push_back(line);
  }
  EXPECT_EQ(lines, expected);
}

TEST(MoleRatios, UncheckedSharesFollowIeeeArithmetic) {
  // A zero share is the minimum wherever it stands: 0/0 for itself, x/0 for
  // the rest.
  expect_lines(ratios_of({{"C", 12.0}, {"H", 0.0}, {"O", 16.0}}),
               {"Element C has this many moles: inf", "Element H has this many moles: nan",
                "Element O has this many moles: inf"});
  expect_lines(ratios_of({{"C", 0.0}, {"H", 0.0}, {"O", 16.0}}),
               {"Element C has this many moles: nan", "Element H has this many moles: nan",
                "Element O has this many moles: inf"});
  // NaN and infinite shares never become the minimum.
  expect_lines(ratios_of({{"H", kNaN},
                          {"N", kInf},
                          {"O", Element::getWeight("O")},
                          {"S", 2 * Element::getWeight("S")}}),
               {"Element H has this many moles: nan", "Element N has this many moles: inf",
                "Element O has this many moles: 1", "Element S has this many moles: 2"});
  // The most negative amount is the minimum.
  EXPECT_EQ(ratios_of({{"H", -1.008}, {"O", 15.999}}),
            "Element H has this many moles: 1\nElement O has this many moles: -1\n");
}

TEST(MoleRatios, DividesByTheSmallestAmountHoweverLarge) {
  EXPECT_EQ(ratios_of({{"H", share_for(2e7, "H")}, {"O", share_for(2e7, "O")}}),
            "Element H has this many moles: 1\nElement O has this many moles: 1\n");
  EXPECT_EQ(ratios_of({{"H", share_for(3e7, "H")}, {"O", share_for(1.5e7, "O")}}),
            "Element H has this many moles: 2\nElement O has this many moles: 1\n");
  // Alone, an infinite share divides by itself.
  expect_lines(ratios_of({{"Fe", kInf}}), {"Element Fe has this many moles: nan"});
}

TEST(MoleRatios, UnknownSymbolWritesNothing) {
  const std::vector<std::map<std::string, double>> compositions{
      {{"Ac", 1.0}, {"C", 1.0}, {"H", 1.0}},  // first in order
      {{"C", 1.0}, {"Ha", 1.0}, {"O", 1.0}},  // between known ones
      {{"C", 1.0}, {"H", 1.0}, {"c", 1.0}},   // last: lower case sorts after upper
  };
  for (const auto& elms : compositions) {
    CaptureCout capture;
    EXPECT_THROW(Element::find_empirical(elms), std::out_of_range);
    EXPECT_EQ(capture.text(), "");
  }
}

}  // namespace
