// Names of compounds both ways. The compounds are those of the textbooks'
// nomenclature sections and their exercises (OpenStax Chemistry 2e 2.7);
// each row reads both ways unless it says otherwise.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <stoichiometry/error.h>
#include <stoichiometry/formula.h>
#include <stoichiometry/names.h>

namespace {

TEST(Names, ReadBothWays) {
  struct Case {
    const char* name;
    const char* formula;
  };
  const Case cases[] = {
      // Ionic: numerals where a metal takes several charges; polyatomic ions.
      {"iron(III) sulfate", "Fe2(SO4)3"},
      {"ammonium phosphate", "(NH4)3PO4"},
      {"sodium hydrogen carbonate", "NaHCO3"},
      {"potassium permanganate", "KMnO4"},
      {"sodium chloride", "NaCl"},
      {"calcium hydroxide", "Ca(OH)2"},
      {"aluminium oxide", "Al2O3"},
      {"iron(II) chloride", "FeCl2"},
      {"manganese(IV) oxide", "MnO2"},
      {"mercury(I) chloride", "Hg2Cl2"},
      {"mercury(II) chloride", "HgCl2"},
      {"ammonium nitrate", "NH4NO3"},
      {"sodium peroxide", "Na2O2"},
      {"potassium dichromate", "K2Cr2O7"},
      {"calcium dihydrogen phosphate", "Ca(H2PO4)2"},
      {"sodium thiosulfate", "Na2S2O3"},
      {"lead(II) nitrate", "Pb(NO3)2"},
      {"copper(I) oxide", "Cu2O"},
      {"magnesium nitride", "Mg3N2"},
      // Hydrates.
      {"copper(II) sulfate pentahydrate", "CuSO4.5H2O"},
      {"calcium chloride dihydrate", "CaCl2.2H2O"},
      {"sodium carbonate decahydrate", "Na2CO3.10H2O"},
      {"magnesium sulfate heptahydrate", "MgSO4.7H2O"},
      // Two nonmetals: prefixes, mono- left out first, the vowel before oxide.
      {"dinitrogen tetroxide", "N2O4"},
      {"sulfur hexafluoride", "SF6"},
      {"carbon monoxide", "CO"},
      {"carbon dioxide", "CO2"},
      {"tetraphosphorus decoxide", "P4O10"},
      {"carbon tetrachloride", "CCl4"},
      {"dinitrogen pentoxide", "N2O5"},
      {"sulfur trioxide", "SO3"},
      {"oxygen difluoride", "OF2"},
      {"xenon tetrafluoride", "XeF4"},
      {"hydrogen chloride", "HCl"},
      {"hydrogen sulfide", "H2S"},
      {"hydrogen peroxide", "H2O2"},
      // Oxoacids.
      {"sulfuric acid", "H2SO4"},
      {"nitrous acid", "HNO2"},
      {"nitric acid", "HNO3"},
      {"phosphoric acid", "H3PO4"},
      {"carbonic acid", "H2CO3"},
      {"perchloric acid", "HClO4"},
      {"hypochlorous acid", "HClO"},
      {"sulfurous acid", "H2SO3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stoich::formula_of_name(c.name), c.formula) << c.name;
    EXPECT_EQ(stoich::name_of_formula(c.formula), std::optional<std::string>(c.name)) << c.formula;
  }
}

TEST(Names, ReadOneWay) {
  struct Case {
    const char* name;
    const char* formula;
  };
  // Binary acids and other spellings read, though a formula is named otherwise.
  const Case cases[] = {
      {"hydrochloric acid", "HCl"},         {"hydrosulfuric acid", "H2S"},
      {"hydrocyanic acid", "HCN"},          {"acetic acid", "CH3COOH"},
      {"aluminum oxide", "Al2O3"},          {"cesium iodide", "CsI"},
      {"Iron (III)  Sulfate", "Fe2(SO4)3"}, {"SODIUM CHLORIDE", "NaCl"},
      {"sodium(I) chloride", "NaCl"},       {"copper(ii) sulfate monohydrate", "CuSO4.H2O"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stoich::formula_of_name(c.name), c.formula) << c.name;
  }
  // The formula a name gives weighs as the compound.
  EXPECT_EQ(stoich::molar_mass(stoich::formula_of_name("iron(III) sulfate"),
                               stoich::WeightTable::standard),
            stoich::molar_mass("Fe2(SO4)3", stoich::WeightTable::standard));
}

TEST(Names, FormulasOfNoKindKnownHaveNoName) {
  for (const char* formula : {"C6H12O5", "Fe5O7", "KAl(SO4)2", "SO4^2-", "[13C]O2", "NaClO9"}) {
    EXPECT_EQ(stoich::name_of_formula(formula), std::nullopt) << formula;
  }
}

// Common names (data/common_names.tsv): those courses use, and the
// molecules of chemical-structures-data by their IUPAC names.
TEST(Names, CommonNames) {
  struct Case {
    const char* name;
    const char* formula;
  };
  const Case cases[] = {
      {"water", "H2O"},
      {"Baking  Soda", "NaHCO3"},
      {"lye", "NaOH"},
      {"gypsum", "CaSO4.2H2O"},
      {"plaster of Paris", "(CaSO4)2.H2O"},
      {"caffeine", "C8H10N4O2"},
      {"glucose", "C6H12O6"},
      {"butan-1-ol", "C4H10O"},
      {"2-aminoethanol", "C2H7NO"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stoich::formula_of_name(c.name), c.formula) << c.name;
  }
  // A formula with no systematic name, or a binary one of hydrogen, takes the
  // first course name of its compound.
  EXPECT_EQ(stoich::name_of_formula("H2O"), std::optional<std::string>("water"));
  EXPECT_EQ(stoich::name_of_formula("NH3"), std::optional<std::string>("ammonia"));
  EXPECT_EQ(stoich::name_of_formula("C9H8O4"), std::optional<std::string>("aspirin"));
  EXPECT_EQ(stoich::name_of_formula("NaCl"), std::optional<std::string>("sodium chloride"));
}

TEST(Names, RefusedWithTheWordAndTheNearestKnownOne) {
  struct Case {
    const char* name;
    std::size_t offset;
    const char* reason;
  };
  const Case cases[] = {
      {"sodium sulfat", 7,
       "\"sulfat\" is not a word of the names known: did you mean \"sulfate\"?"},
      {"sodum chloride", 0, "\"sodum\" is not a word of the names known: did you mean \"sodium\"?"},
      {"glucoze", 0, "\"glucoze\" is not a word of the names known: did you mean \"glucose\"?"},
      {"xyzzyq", 0, "\"xyzzyq\" is not a word of the names known"},
      {"iron chloride", 0,
       "iron takes more than one charge: write it as a Roman numeral, iron(II), iron(III)"},
      {"sodium(II) chloride", 0, "sodium has only the charge 1"},
      {"iron(IX) oxide", 0, "a charge is written as a Roman numeral from I to VIII"},
      {"ammonium", 0, "a cation alone: name its anion too"},
      {"sulfuric", 0, "\"sulfuric\" is not a word of the names known: did you mean \"sulfur\"?"},
      {"copper(II) sulfate pentahydrat", 19,
       "\"pentahydrat\" is not a word of the names known: did you mean \"pentahydrate\"?"},
      {"carbon sulfate", 7, "a compound of a nonmetal and a polyatomic ion has no such name"},
      {"iron(III) 2sulfate", 10, "'2', which no name holds"},
      {"dicarbon", 0, "an element alone: name the compound"},
  };
  for (const Case& c : cases) {
    try {
      stoich::formula_of_name(c.name);
      ADD_FAILURE() << c.name << " was read";
    } catch (const stoich::input_error& e) {
      EXPECT_EQ(e.code(), stoich::errc::syntax) << c.name;
      EXPECT_EQ(e.offset(), c.offset) << c.name;
      EXPECT_EQ(e.reason(), c.reason) << c.name;
    }
  }
}

TEST(Names, WhatIsReadAsAName) {
  for (const char* text :
       {"water", "sodium chloride", "Glucose", "iron(III) sulfate", "Sodium Chloride"}) {
    EXPECT_TRUE(stoich::looks_like_name(text)) << text;
  }
  for (const char* text : {"NaCl", "e-", "CCO", "NaCl(aq)", "Fe2(SO4)3", "c1ccccc1", "CuSO4.5H2O",
                           "ccc", "n1ccccc1"}) {
    EXPECT_FALSE(stoich::looks_like_name(text)) << text;
  }
}

}  // namespace
