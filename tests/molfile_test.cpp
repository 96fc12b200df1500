// MDL molfiles and SD files: records, titles and id fields, charges and
// isotopes of the atom block and of M  CHG / M  ISO, implicit hydrogens by
// the valence model, V3000, and a bad record reported while the rest are read.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <stoichiometry/formula.h>
#include <stoichiometry/molfile.h>

namespace {

// Acetate with its sodium (M  CHG), a bad record, [13C]methanol by the atom
// block's mass difference, and ammonium in V3000.
const char* const kFile =
    "sodium acetate\n  test\n\n"
    "  5  3  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.0000    0.0000    0.0000 Na  0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0\n"
    "  2  3  2  0\n"
    "  2  4  1  0\n"
    "M  CHG  2   4  -1   5   1\n"
    "M  END\n"
    "> <ID>\nACE-1\n\n"
    "$$$$\n"
    "broken\n\n\n"
    "  2  1  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.0000    0.0000    0.0000 Q   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0\n"
    "M  END\n"
    "$$$$\n"
    "labelled methanol\n\n\n"
    "  2  1  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   1  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0\n"
    "M  END\n"
    "> <ID>\nMEO-13\n\n"
    "$$$$\n"
    "ammonium\n\n\n"
    "  0  0  0     0  0            999 V3000\n"
    "M  V30 BEGIN CTAB\n"
    "M  V30 COUNTS 1 0 0 0 0\n"
    "M  V30 BEGIN ATOM\n"
    "M  V30 1 N 0 0 0 0 -\n"
    "M  V30 CHG=1\n"
    "M  V30 END ATOM\n"
    "M  V30 END CTAB\n"
    "M  END\n"
    "$$$$\n";

TEST(Molfile, ReadsEachRecordAndGoesOnPastABadOne) {
  const std::vector<stoich::MolRecord> records =
      stoich::read_sdf(kFile, stoich::WeightTable::standard);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].id, "sodium acetate");
  EXPECT_EQ(stoich::hill_formula(*records[0].species), "C2H3NaO2");
  EXPECT_EQ(records[0].species->charge, 0);
  EXPECT_EQ(records[1].number, 2u);
  EXPECT_EQ(records[1].line, 19u);
  EXPECT_FALSE(records[1].species);
  EXPECT_EQ(records[1].fault_line, 24u);
  EXPECT_EQ(records[1].fault,
            "an atom \"Q\", which is no element (a query or an alias has no formula)");
  EXPECT_EQ(stoich::hill_formula(*records[2].species), "[13C]H4O");
  EXPECT_EQ(stoich::hill_formula(*records[3].species), "H4N^+");
  EXPECT_EQ(records[3].line, 40u);
}

TEST(Molfile, NamesRecordsByAnIdField) {
  const std::vector<stoich::MolRecord> records =
      stoich::read_sdf(kFile, stoich::WeightTable::standard, "ID");
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].id, "ACE-1");
  EXPECT_EQ(records[1].id, "");
  EXPECT_EQ(records[2].id, "MEO-13");
}

// The valence model: lowest usual valence at or above the bonds, shifted by
// the charge; the higher ones of P, S and the halogens; radicals; metals none.
TEST(Molfile, ImplicitHydrogensByTheValenceModel) {
  struct Case {
    const char* atoms;  // symbol and charge code of one unbonded atom
    const char* formula;
  };
  const Case cases[] = {{"C   0  0", "CH4"},  {"N   0  3", "H4N^+"}, {"O   0  5", "HO^-"},
                        {"S   0  0", "H2S"},  {"Cl  0  0", "ClH"},   {"Fe  0  0", "Fe"},
                        {"Na  0  3", "Na^+"}, {"C   0  4", "CH3"},   {"B   0  0", "BH3"}};
  for (const Case& c : cases) {
    const std::string file = std::string("x\n\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n") +
                             "    0.0000    0.0000    0.0000 " + c.atoms +
                             "  0  0  0  0  0  0  0  0  0  0\n" + "M  END\n";
    const std::vector<stoich::MolRecord> r = stoich::read_sdf(file, stoich::WeightTable::standard);
    ASSERT_EQ(r.size(), 1u) << c.atoms;
    ASSERT_TRUE(r[0].species) << c.atoms << ": " << r[0].fault;
    EXPECT_EQ(stoich::hill_formula(*r[0].species), c.formula) << c.atoms;
  }
}

TEST(Molfile, RefusesWhatItCannotReadWithTheLine) {
  struct Case {
    const char* file;
    std::size_t line;
    const char* fault;
  };
  const Case cases[] = {
      {"t\n\n\n  2  0\n    0.0000    0.0000    0.0000 C   0  0\n", 6,
       "the file ends where an atom line belongs"},
      {"t\n\n\n  1  1\n    0.0000    0.0000    0.0000 C   0  0\n  1  3  1  0\nM  END\n", 6,
       "a bond to atom 3, which the atom block does not have"},
      {"t\n\n\n  x  0\n", 4, "the number of atoms is not a number: \"x\""},
      {"t\n\n\n999999999  0\n", 4, "more atoms and bonds than the file has lines"},
      {"t\n\n\n  1  0\n    0.0000    0.0000    0.0000 C   0  0\n", 6,
       "the file ends where M  END belongs"},
  };
  for (const Case& c : cases) {
    const std::vector<stoich::MolRecord> r =
        stoich::read_sdf(c.file, stoich::WeightTable::standard);
    ASSERT_EQ(r.size(), 1u) << c.file;
    EXPECT_FALSE(r[0].species) << c.file;
    EXPECT_EQ(r[0].fault_line, c.line) << c.file;
    EXPECT_EQ(r[0].fault, c.fault) << c.file;
  }
}

}  // namespace
