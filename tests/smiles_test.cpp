// SMILES read for their formula: implicit hydrogens by the normal valences,
// aromatic atoms, bracket atoms, rings, branches, dots; faults with their
// place. The larger agreement with RDKit and the file's own formulas is
// tests/structures_oracle.py's.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <stoichiometry/error.h>
#include <stoichiometry/formula.h>
#include <stoichiometry/smiles.h>

namespace {

using stoich::WeightTable;

std::string formula_of(const std::string& smiles, WeightTable table = WeightTable::standard) {
  return stoich::hill_formula(stoich::read_smiles(smiles, table));
}

TEST(Smiles, GivesTheFormulaOfTheStructure) {
  struct Case {
    const char* smiles;
    const char* formula;
  };
  const Case cases[] = {
      // The organic subset, its valences and bond orders.
      {"C", "CH4"},
      {"CCO", "C2H6O"},
      {"CC(=O)O", "C2H4O2"},
      {"C#N", "CHN"},
      {"C=C", "C2H4"},
      {"O=C=O", "CO2"},
      {"[C-]#[O+]", "CO"},
      {"N", "H3N"},
      {"OP(=O)(O)O", "H3O4P"},   // P at 5
      {"OS(=O)(=O)O", "H2O4S"},  // S at 6
      {"CS(C)=O", "C2H6OS"},     // S at 4
      {"FC(F)(F)Cl", "CClF3"},
      {"BrCCBr", "C2H4Br2"},
      {"B", "BH3"},
      {"C$C", "C2"},                  // quadruple: no hydrogens
      {"ClC(Cl)(Cl)(Cl)Cl", "CCl5"},  // above every valence: none, not negative
      // Rings, %nn closures, bond marks on either end.
      {"C1CCCCC1", "C6H12"},
      {"C%10CCCCC%10", "C6H12"},
      {"C=1CCCCC1", "C6H10"},
      {"C1CCCCC=1", "C6H10"},
      {"C12CC1C2", "C4H6"},
      // Aromatic atoms give one free valence to the ring.
      {"c1ccccc1", "C6H6"},
      {"c1ccncc1", "C5H5N"},
      {"c1ccsc1", "C4H4S"},
      {"c1ccoc1", "C4H4O"},
      {"c1cc[nH]c1", "C4H5N"},
      {"c1ccc2ccccc2c1", "C10H8"},
      {"c1ccccc1-c1ccccc1", "C12H10"},
      {"O=c1cccc[nH]1", "C5H5NO"},
      {"Cn1cnc2c1c(=O)n(C)c(=O)n2C", "C8H10N4O2"},  // caffeine
      {"CC(=O)Oc1ccccc1C(=O)O", "C9H8O4"},          // aspirin
      // Bracket atoms: exactly the hydrogens written; charges; isotopes.
      {"[Na+].[Cl-]", "ClNa"},
      {"[NH4+]", "H4N^+"},
      {"[O-]S(=O)(=O)[O-]", "O4S^2-"},
      {"[Cu+2]", "Cu^2+"},
      {"[Fe++]", "Fe^2+"},
      {"[13CH4]", "[13C]H4"},
      {"[2H]O[2H]", "[2H]2O"},
      {"[H][H]", "H2"},
      {"C[H]", "CH4"},
      {"[se]1cccc1", "C4H4Se"},
      {"[SiH4]", "H4Si"},
      {"[CH3:7]O", "CH4O"},
      // Chirality and double-bond marks change nothing.
      {"N[C@@H](C)C(=O)O", "C3H7NO2"},
      {"N[C@H](C)C(=O)O", "C3H7NO2"},
      {"[C@TH1H](F)(Cl)Br", "CHBrClF"},
      {"F/C=C/F", "C2H2F2"},
      {"F\\C=C/F", "C2H2F2"},
      // Parts of a salt or mixture; a branch may start a new part.
      {"CC(=O)[O-].[Na+]", "C2H3NaO2"},
      {"O.O.[Cu+2].[O-]S(=O)(=O)[O-]", "CuH4O6S"},
      {"C(.O)C", "C2H8O"},
      // A title after a blank is not read.
      {"CCO ethanol", "C2H6O"},
      {"CCO\tethanol 2", "C2H6O"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formula_of(c.smiles), c.formula) << c.smiles;
  }
}

TEST(Smiles, ChargesAndLabelsAsTheFormulaReaderKeepsThem) {
  const stoich::Species s = stoich::read_smiles("[13CH3][NH3+]", WeightTable::standard);
  EXPECT_EQ(s.charge, 1);
  EXPECT_EQ(s.counts, (std::map<std::string, std::uint64_t>{{"H", 6}, {"N", 1}, {"[13C]", 1}}));
  // The formula written reads back as the same species, and weighs the same.
  const std::string hill = stoich::hill_formula(s);
  EXPECT_EQ(stoich::read_species(hill, WeightTable::standard).counts, s.counts);
  EXPECT_EQ(stoich::molar_mass(hill, WeightTable::standard),
            stoich::molar_mass(s, WeightTable::standard));
}

TEST(Smiles, RefusesWhatIsNotSmilesWithItsPlace) {
  struct Case {
    const char* smiles;
    std::size_t offset;
    const char* reason;
  };
  const Case cases[] = {
      {"C6H12O6", 2, "'H' outside brackets: write it as [H]"},
      {"NaCl", 0, "'Na' outside brackets: write it as [Na]"},
      {"CC(C", 2, "a branch '(' never closed"},
      {"CC)C", 2, "a ')' with no '(' before it"},
      {"C()C", 2, "an empty branch '()'"},
      {"(C)", 0, "a branch '(' with no atom before it"},
      {"C1CC", 1, "a ring bond never closed"},
      {"C11", 2, "a ring bond that closes on its own atom"},
      {"C=1CC#1", 6, "a ring bond of another order than where it opened, at position 3"},
      {"C%1C", 1, "a '%' not followed by two digits"},
      {"CC=", 2, "a bond with no atom after it"},
      {"C=.C", 1, "a bond with no atom after it"},
      {"=C", 0, "a bond with no atom before it"},
      {"C==C", 2, "two bonds in a row"},
      {"C=(O)C", 1, "a bond before a branch: write it inside, C(=O)"},
      {".C", 0, "a '.' with no atom before it"},
      {"C.", 1, "a '.' with no atom after it"},
      {"C*", 1, "a wildcard atom '*', which has no formula"},
      {"[CH4", 0, "a '[' never closed"},
      {"[C", 0, "a '[' never closed"},
      {"[]", 1, "']' where a bracket atom's element symbol belongs"},
      {"[CH4x]", 4, "'x' where the bracket atom's ']' belongs"},
      {"[Fe+16]", 3, "a charge beyond 15"},
      {"[Fe+100]", 3, "a charge beyond 15"},
      {"[013C]", 1, "a mass number with a leading zero"},
      {"[1234C]", 1, "a mass number of more than 3 digits"},
      {"[14N:]", 4, "an atom class ':' without its number"},
      {"[C@TH]", 3, "a chirality class without its number"},
      {"C\xE2\x86\x92O", 1, "'\xE2\x86\x92' (U+2192), which no SMILES holds here"},
  };
  for (const Case& c : cases) {
    try {
      stoich::read_smiles(c.smiles, WeightTable::standard);
      ADD_FAILURE() << c.smiles << " was read";
    } catch (const stoich::input_error& e) {
      EXPECT_EQ(e.code(), stoich::errc::syntax) << c.smiles;
      EXPECT_EQ(e.offset(), c.offset) << c.smiles;
      EXPECT_EQ(e.reason(), c.reason) << c.smiles;
    }
    EXPECT_FALSE(stoich::try_read_smiles(c.smiles, WeightTable::standard)) << c.smiles;
  }
  try {
    stoich::read_smiles("", WeightTable::standard);
    ADD_FAILURE();
  } catch (const stoich::input_error& e) {
    EXPECT_FALSE(e.offset());
    EXPECT_STREQ(e.what(), "an empty SMILES");
  }
}

TEST(Smiles, RefusesElementsAndIsotopesTheTablesLack) {
  try {
    stoich::read_smiles("CC[Ra]", WeightTable::original);
    ADD_FAILURE();
  } catch (const stoich::input_error& e) {
    EXPECT_EQ(e.code(), stoich::errc::unknown_element);
    EXPECT_EQ(e.offset(), 3u);
    EXPECT_EQ(e.names(), std::vector<std::string>{"Ra"});
  }
  try {
    stoich::read_smiles("C[Xx]", WeightTable::standard);
    ADD_FAILURE();
  } catch (const stoich::input_error& e) {
    EXPECT_EQ(e.code(), stoich::errc::unknown_element);
    EXPECT_EQ(e.offset(), 2u);
    EXPECT_EQ(e.reason(), "unknown element symbol \"Xx\"");
  }
  EXPECT_EQ(formula_of("CC[Ra]"), "C2H5Ra");
  try {
    stoich::read_smiles("[12H]", WeightTable::standard);
    ADD_FAILURE();
  } catch (const stoich::input_error& e) {
    EXPECT_EQ(e.code(), stoich::errc::unknown_element);
    EXPECT_EQ(e.offset(), 1u);
    EXPECT_EQ(e.names(), std::vector<std::string>{"[12H]"});
  }
}

// Deep nesting and long chains are read in linear time on the heap.
TEST(Smiles, ReadsDeepBranchesWithoutRecursion) {
  const std::size_t n = 200000;
  std::string deep;
  for (std::size_t i = 0; i < n; ++i) deep += "C(";
  deep += "C";
  for (std::size_t i = 0; i < n; ++i) deep += ")";
  const stoich::Species s = stoich::read_smiles(deep, WeightTable::standard);
  EXPECT_EQ(s.counts.at("C"), n + 1);
  EXPECT_EQ(s.counts.at("H"), 2 * (n + 1) + 2);
}

}  // namespace
