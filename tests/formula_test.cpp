// The formula reader with charges, the Hill writer, molar masses and mass
// compositions.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <stoichiometry/element.h>
#include <stoichiometry/formula.h>

#include "test_names.h"

namespace {

using stoich::input_error;
using stoich::Species;

struct SpeciesCase {
  const char* text;
  const char* hill;  // unreduced, with the charge
  std::int64_t charge;
};

void PrintTo(const SpeciesCase& c, std::ostream* os) { *os << c.text; }

class ReadSpecies : public ::testing::TestWithParam<SpeciesCase> {};

TEST_P(ReadSpecies, CountsAndCharge) {
  const SpeciesCase& c = GetParam();
  const Species s = stoich::read_species(c.text);
  EXPECT_EQ(s.charge, c.charge) << c.text;
  EXPECT_EQ(stoich::hill_formula(s), c.hill) << c.text;
  // What the writer gives, the reader takes back unchanged.
  const Species again = stoich::read_species(stoich::hill_formula(s));
  EXPECT_EQ(again.counts, s.counts) << c.text;
  EXPECT_EQ(again.charge, s.charge) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Charges, ReadSpecies,
    ::testing::Values(SpeciesCase{"C6H12O6", "C6H12O6", 0}, SpeciesCase{"SO4^2-", "O4S^2-", -2},
                      SpeciesCase{"SO4{2-}", "O4S^2-", -2}, SpeciesCase{"Fe^3+", "Fe^3+", 3},
                      SpeciesCase{"Fe{3+}", "Fe^3+", 3}, SpeciesCase{"H^+", "H^+", 1},
                      SpeciesCase{"H+", "H^+", 1}, SpeciesCase{"OH-", "HO^-", -1},
                      SpeciesCase{"Cl-", "Cl^-", -1}, SpeciesCase{"NH4+", "H4N^+", 1},
                      SpeciesCase{"MnO4-", "MnO4^-", -1}, SpeciesCase{"NO3-", "NO3^-", -1},
                      SpeciesCase{"H3O+", "H3O^+", 1}, SpeciesCase{"HCO3-", "CHO3^-", -1},
                      SpeciesCase{"[Fe(CN)6]^4-", "C6FeN6^4-", -4},
                      SpeciesCase{"[Fe(CN)6]-", "C6FeN6^-", -1},
                      SpeciesCase{"Cr2O7^2-", "Cr2O7^2-", -2}, SpeciesCase{"Hg2^2+", "Hg2^2+", 2},
                      SpeciesCase{"CuSO4.5H2O", "CuH10O9S", 0}, SpeciesCase{"e-", "e^-", -1},
                      SpeciesCase{"e^-", "e^-", -1}, SpeciesCase{"e{-}", "e^-", -1}),
    test_names::ByValue{});

struct BadSpecies {
  const char* text;
  std::size_t offset;
  const char* reason;
};

void PrintTo(const BadSpecies& c, std::ostream* os) { *os << c.text; }

class ReadBadSpecies : public ::testing::TestWithParam<BadSpecies> {};

TEST_P(ReadBadSpecies, IsRefusedWithWhatAndWhere) {
  const BadSpecies& c = GetParam();
  try {
    stoich::read_species(c.text);
    ADD_FAILURE() << "accepted: " << c.text;
  } catch (const input_error& e) {
    EXPECT_EQ(e.offset(), c.offset) << c.text;
    EXPECT_EQ(e.reason(), c.reason) << c.text;
    EXPECT_EQ(std::string(e.what()),
              "at position " + std::to_string(c.offset + 1) + ": " + c.reason);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Charges, ReadBadSpecies,
    ::testing::Values(
        BadSpecies{"Fe3+", 2,
                   "\"Fe3+\": a count and a charge run together; write Fe^3+ for a charge of 3+, "
                   "or Fe3^+ for a charge of 1+"},
        BadSpecies{"O2-", 1,
                   "\"O2-\": a count and a charge run together; write O^2- for a charge of 2-, "
                   "or O2^- for a charge of 1-"},
        BadSpecies{"SO42-", 2,
                   "\"SO42-\": a count and a charge run together; write SO4^2- for a charge of "
                   "2-, or SO42^- for a charge of 1-"},
        BadSpecies{"Cr2O72-", 4,
                   "\"Cr2O72-\": a count and a charge run together; write Cr2O7^2- for a charge "
                   "of 2-, or Cr2O72^- for a charge of 1-"},
        BadSpecies{"Hg22+", 2,
                   "\"Hg22+\": a count and a charge run together; write Hg2^2+ for a charge of "
                   "2+, or Hg22^+ for a charge of 1+"},
        BadSpecies{"[Fe(CN)6]4-", 9,
                   "\"[Fe(CN)6]4-\": a count and a charge run together; write [Fe(CN)6]^4- for "
                   "a charge of 4-, or [Fe(CN)6]4^- for a charge of 1-"},
        BadSpecies{"Fe0.95O", 3, "\"0.95\" reads as a decimal count, and counts are whole numbers"},
        BadSpecies{"Fe^+3", 4, "the number of a charge comes before its sign: write ^3+"},
        BadSpecies{"Fe^3", 4, "a charge with no sign: write it as ^2+ or ^-"},
        BadSpecies{"Fe{3+", 2, "an unclosed '{'"},
        BadSpecies{"Fe^0+", 3, "a charge of 0 or with a leading zero"},
        BadSpecies{"(OH-)", 3, "a charge inside the '(' opened at position 1"},
        BadSpecies{"+", 0, "a charge with no formula before it"},
        BadSpecies{"H+-", 2, "an unexpected '-' after the charge"},
        BadSpecies{"H+(aq)", 2, "an unexpected '(' after the charge"},
        BadSpecies{"e", 0, "a lower-case 'e' that is not the electron, e-"},
        BadSpecies{"e2-", 0, "a lower-case 'e' that is not the electron, e-"},
        BadSpecies{"Xx+", 0, "unknown element symbol \"Xx\""}),
    test_names::ByValue{});

TEST(ReadSpecies, ChargesAreRefusedWhereFormulasHaveNone) {
  // The routines without charges keep their earlier messages.
  EXPECT_THROW(find_empirical("NH4+"), std::invalid_argument);
  EXPECT_THROW(stoich::element_counts("SO4^2-"), std::invalid_argument);
  try {
    find_empirical("OH-");
    ADD_FAILURE();
  } catch (const input_error& e) {
    EXPECT_STREQ(e.what(), "find_empirical: at position 3: an unexpected '-'");
  }
  EXPECT_EQ(stoich::element_counts("Ca(OH)2"),
            (std::map<std::string, std::uint64_t>{{"Ca", 1}, {"H", 2}, {"O", 2}}));
  EXPECT_EQ(stoich::element_counts("C6H12O6"),
            (std::map<std::string, std::uint64_t>{{"C", 6}, {"H", 12}, {"O", 6}}));
}

TEST(HillFormula, ReducesOnRequest) {
  const Species glucose = stoich::read_species("C6H12O6");
  EXPECT_EQ(stoich::hill_formula(glucose, true), "CH2O");
  EXPECT_EQ(stoich::hill_formula(stoich::read_species("S2O8^2-"), true), "O4S");
  EXPECT_EQ(stoich::hill_formula(stoich::read_species("NaCl")), "ClNa");
}

// The sum as documented, written out term by term in the byte-wise order of
// the symbols.
double sum_of(const std::vector<std::pair<const char*, double>>& terms) {
  double mass = 0.0;
  for (const auto& [symbol, count] : terms) mass = mass + count * Element::getWeight(symbol);
  return mass;
}

TEST(MolarMass, IsTheDocumentedSumToTheLastBit) {
  EXPECT_EQ(stoich::molar_mass("C6H12O6", stoich::WeightTable::original),
            sum_of({{"C", 6}, {"H", 12}, {"O", 6}}));
  EXPECT_EQ(stoich::molar_mass("CuSO4\u00B75H2O", stoich::WeightTable::original),
            sum_of({{"Cu", 1}, {"H", 10}, {"O", 9}, {"S", 1}}));
  EXPECT_EQ(stoich::molar_mass("K4[Fe(CN)6]", stoich::WeightTable::original),
            sum_of({{"C", 6}, {"Fe", 1}, {"K", 4}, {"N", 6}}));
  EXPECT_EQ(stoich::molar_mass("SO4^2-", stoich::WeightTable::original),
            sum_of({{"O", 4}, {"S", 1}}) + 2 * stoich::kElectronMass);
  EXPECT_EQ(stoich::molar_mass("Na+", stoich::WeightTable::original),
            22.99 - stoich::kElectronMass);
  EXPECT_EQ(stoich::molar_mass("e-", stoich::WeightTable::original), stoich::kElectronMass);
  EXPECT_EQ(stoich::molar_mass("Og", stoich::WeightTable::original), 294.0);
  EXPECT_DOUBLE_EQ(stoich::molar_mass("C6H12O6", stoich::WeightTable::original), 180.156);
  EXPECT_THROW(stoich::molar_mass("H2 O", stoich::WeightTable::original), input_error);
}

TEST(MassComposition, HillOrderCountsMassesAndPercent) {
  const auto rows = stoich::mass_composition("C6H12O6");
  ASSERT_EQ(rows.size(), 3u);
  const char* order[] = {"C", "H", "O"};
  double percent = 0.0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].symbol, order[i]);
    EXPECT_EQ(rows[i].mass, static_cast<double>(rows[i].count) * Element::getWeight(order[i]));
    percent += rows[i].percent;
  }
  EXPECT_EQ(rows[0].count, 6u);
  EXPECT_EQ(rows[0].percent, 100.0 * 72.066 / 180.156);
  EXPECT_NEAR(percent, 100.0, 1e-12);

  // Without carbon, byte-wise; with carbon but no hydrogen, carbon first.
  const auto salt = stoich::mass_composition("NaCl");
  EXPECT_EQ(salt[0].symbol, "Cl");
  const auto carbonate = stoich::mass_composition("CaCO3");
  EXPECT_EQ(carbonate[0].symbol, "C");
  EXPECT_EQ(carbonate[1].symbol, "Ca");
  // An ion's percentages are of its atoms, and add up to 100.
  const auto sulfate = stoich::mass_composition("SO4^2-");
  EXPECT_NEAR(sulfate[0].percent + sulfate[1].percent, 100.0, 1e-12);
  EXPECT_TRUE(stoich::mass_composition("e-").empty());
}

TEST(MolarMass, AnUnknownSymbolInAHandMadeSpeciesIsRefused) {
  const std::string plain = "unknown element symbol ";
  const struct {
    const char* symbol;
    std::string reason;
  } cases[] = {
      {"Xx", plain + "\"Xx\""},
      {"abc", plain + "\"abc\""},
      {"", plain + "\"\""},
      {"Po", "\"Po\" is not in the original table of atomic weights; the standard table has it"},
  };
  for (const auto& [symbol, reason] : cases) {
    Species s;
    s.counts = {{"H", 2}, {symbol, 1}};
    try {
      stoich::molar_mass(s, stoich::WeightTable::original);
      ADD_FAILURE() << "accepted: " << symbol;
    } catch (const stoich::input_error& e) {
      EXPECT_EQ(e.code(), stoich::errc::unknown_element) << symbol;
      EXPECT_FALSE(e.offset().has_value()) << symbol;
      EXPECT_EQ(e.reason(), reason);
      EXPECT_EQ(e.names(), std::vector<std::string>{symbol});
    }
    EXPECT_THROW(stoich::mass_composition(s, stoich::WeightTable::original), stoich::input_error)
        << symbol;
  }
}

}  // namespace

namespace {

// A '.' between digits: a dot before an adduct, or a decimal point.
struct DotCase {
  const char* text;
  const char* hill;  // as read, unreduced; nullptr where it is refused
  std::size_t offset;
  const char* reason;
};

void PrintTo(const DotCase& c, std::ostream* os) { *os << c.text; }

class DotBetweenDigits : public ::testing::TestWithParam<DotCase> {};

TEST_P(DotBetweenDigits, IsAnAdductOnlyWhereThePartHoldsTwoElementsOrAGroup) {
  const DotCase& c = GetParam();
  if (c.hill != nullptr) {
    EXPECT_EQ(stoich::hill_formula(stoich::read_species(c.text)), c.hill);
    return;
  }
  try {
    stoich::read_species(c.text);
    ADD_FAILURE() << "accepted";
  } catch (const input_error& e) {
    EXPECT_EQ(e.code(), stoich::errc::syntax);
    EXPECT_EQ(e.offset(), c.offset);
    EXPECT_EQ(e.reason(), c.reason);
  }
  // The same without charges, where the text has none.
  if (std::string(c.text).find_first_of("+-^") == std::string::npos) {
    try {
      stoich::element_counts(c.text);
      ADD_FAILURE() << "accepted without charges";
    } catch (const input_error& e) {
      EXPECT_EQ(e.offset(), c.offset);
      EXPECT_EQ(e.reason(), c.reason);
    }
  }
}

constexpr const char* kRefused = nullptr;

INSTANTIATE_TEST_SUITE_P(
    Formulas, DotBetweenDigits,
    ::testing::Values(
        // Adducts: the part after the count holds two elements or more, or a group.
        DotCase{"CuSO4.5H2O", "CuH10O9S", 0, ""}, DotCase{"CaCl2.2H2O", "CaCl2H4O2", 0, ""},
        DotCase{"Na2CO3.10H2O", "CH20Na2O13", 0, ""}, DotCase{"CuSO4\u00B75H2O", "CuH10O9S", 0, ""},
        DotCase{"C12H22O11.H2O", "C12H24O12", 0, ""}, DotCase{"CuSO4.5(H2O)", "CuH10O9S", 0, ""},
        DotCase{"CaCl2.2HCl", "CaCl4H2", 0, ""}, DotCase{"CuCl2.2NH3", "Cl2CuH6N2", 0, ""},
        DotCase{"CaCl2.2H2O.5H2O", "CaCl2H14O7", 0, ""},
        DotCase{"FeSO4.7H2O^2-", "FeH14O11S^2-", 0, ""},
        // No digit on one side: not a decimal point.
        DotCase{"KI.I2", "I3K", 0, ""}, DotCase{"Fe.5O", "FeO5", 0, ""},
        // "*" and the middle dot are never decimal points.
        DotCase{"C1*5H3", "CH15", 0, ""}, DotCase{"Fe1\u00B75O", "FeO5", 0, ""},
        // A part of one element, or of none, after digits: a decimal count.
        DotCase{"C1.5H3", kRefused, 2,
                "\"1.5\" reads as a decimal count, and counts are whole numbers; for C1 joined "
                "with 5 H3 as in a hydrate, write C1\u00B75H3 or C1*5H3"},
        DotCase{"Fe1.5O", kRefused, 3,
                "\"1.5\" reads as a decimal count, and counts are whole numbers; for Fe1 joined "
                "with 5 O as in a hydrate, write Fe1\u00B75O or Fe1*5O"},
        DotCase{"Cu1.8S", kRefused, 3,
                "\"1.8\" reads as a decimal count, and counts are whole numbers; for Cu1 joined "
                "with 8 S as in a hydrate, write Cu1\u00B78S or Cu1*8S"},
        DotCase{"C12.25H", kRefused, 3,
                "\"12.25\" reads as a decimal count, and counts are whole numbers; for C12 joined "
                "with 25 H as in a hydrate, write C12\u00B725H or C12*25H"},
        DotCase{"(CH3)2.5O.H2O", kRefused, 6,
                "\"2.5\" reads as a decimal count, and counts are whole numbers; for (CH3)2 "
                "joined with 5 O as in a hydrate, write (CH3)2\u00B75O or (CH3)2*5O"},
        DotCase{"CaCl2.2H2O2.5H", kRefused, 11,
                "\"2.5\" reads as a decimal count, and counts are whole numbers; for CaCl2.2H2O2 "
                "joined with 5 H as in a hydrate, write CaCl2.2H2O2\u00B75H or CaCl2.2H2O2*5H"},
        DotCase{"CaCl2.2H2O.5H", "CaCl2H9O2", 0, ""},
        DotCase{"Fe1.5O-", kRefused, 3,
                "\"1.5\" reads as a decimal count, and counts are whole numbers; for Fe1 joined "
                "with 5 O as in a hydrate, write Fe1\u00B75O or Fe1*5O"},
        DotCase{"H2.5", kRefused, 2,
                "\"2.5\" reads as a decimal count, and counts are whole numbers"},
        DotCase{"Fe2O1.5.H2O", kRefused, 5,
                "\"1.5\" reads as a decimal count, and counts are whole numbers"},
        // A count of 0 has no other reading, whatever follows.
        DotCase{"Fe0.95O", kRefused, 3,
                "\"0.95\" reads as a decimal count, and counts are whole numbers"},
        DotCase{"Fe0.5H2O", kRefused, 3,
                "\"0.5\" reads as a decimal count, and counts are whole numbers"},
        DotCase{"H2O.0.5H2O", kRefused, 5,
                "\"0.5\" reads as a decimal count, and counts are whole numbers"}),
    test_names::ByValue{28});

// find_empirical reads as it always has: a dot, and its own message for a
// count of 0 before a point.
TEST(DotBetweenDigits, FindEmpiricalKeepsItsReading) {
  EXPECT_EQ(find_empirical("C1.5H3"), "CH15");
  EXPECT_EQ(find_empirical("Fe1.5O"), "FeO5");
  try {
    find_empirical("Fe0.95O");
    ADD_FAILURE();
  } catch (const input_error& e) {
    EXPECT_STREQ(e.what(),
                 "find_empirical: at position 3: a decimal count: counts are whole numbers");
  }
}

TEST(DotBetweenDigits, LengthIsNoLimit) {
  // Each part's look-ahead reads its first symbol and counts once more.
  std::string hydrates = "CuSO4";
  for (int k = 0; k < 100000; ++k) hydrates += ".5H2O";
  EXPECT_EQ(stoich::element_counts(hydrates).at("H"), 1000000u);
  const std::string digits(100000, '1');
  EXPECT_THROW(stoich::element_counts("C1." + digits + "H"), input_error);
}

}  // namespace
