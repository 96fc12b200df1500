// InChI read for their formula: the formula layer, charges (/q), protons
// (/p) and isotopes (/i and its /h). The identifiers are Open Babel 3.1.1's
// for the SMILES beside them, so each row also says what structure it is.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <stoichiometry/error.h>
#include <stoichiometry/formula.h>
#include <stoichiometry/inchi.h>

namespace {

using stoich::WeightTable;

std::string formula_of(const std::string& inchi) {
  return stoich::hill_formula(stoich::read_inchi(inchi, WeightTable::standard));
}

TEST(Inchi, GivesTheFormulaOfTheStructure) {
  struct Case {
    const char* inchi;
    const char* formula;  // of the SMILES in the comment
  };
  const Case cases[] = {
      {"InChI=1S/C2H6O/c1-2-3/h3H,2H2,1H3", "C2H6O"},             // CCO
      {"InChI=1/C2H7NO/c3-1-2-4/h4H,1-3H2", "C2H7NO"},            // NCCO, version 1
      {"InChI=1S/C2H4O2/c1-2(3)4/h1H3,(H,3,4)/p-1", "C2H3O2^-"},  // CC(=O)[O-]
      {"InChI=1S/H3N/h1H3/p+1", "H4N^+"},                         // [NH4+]
      {"InChI=1S/ClH.Na/h1H;/q;+1/p-1", "ClNa"},                  // [Na+].[Cl-]
      {"InChI=1S/Fe/q+3", "Fe^3+"},                               // [Fe+3]
      {"InChI=1S/2Na.H2O4S/c;;1-5(2,3)4/h;;(H2,1,2,3,4)/q2*+1;/p-2", "Na2O4S"},
      {"InChI=1S/Cu.H2O4S.5H2O/c;1-5(2,3)4;;;;;/h;(H2,1,2,3,4);5*1H2/q+2;;;;;;/p-2", "CuH10O9S"},
      {"InChI=1S/C2H5O2.Na/c3-1-2-4;/h3H,1-2H2;/q-1;+1", "C2H5NaO2"},  // OCC[O-].[Na+]
      // Isotopes: shifts from the rounded standard atomic weight.
      {"InChI=1S/CH4/h1H4/i1+1", "[13C]H4"},
      {"InChI=1S/CH3Cl/c1-2/h1H3/i2+2", "CH3[37Cl]"},
      {"InChI=1S/CH3Cl/c1-2/h1H3/i2+0", "CH3[35Cl]"},
      {"InChI=1S/CH3Br/c1-2/h1H3/i2-1", "CH3[79Br]"},
      {"InChI=1S/CH3Br/c1-2/h1H3/i2+1", "CH3[81Br]"},
      {"InChI=1S/Cu/i1-1", "[63Cu]"},
      {"InChI=1S/Dy/i1-1", "[162Dy]"},  // 162.50 rounds up to 163
      {"InChI=1S/U/i1-3", "[235U]"},
      {"InChI=1S/CH4/h1H4/i1D4", "C[2H]4"},
      {"InChI=1S/CH4/h1H4/i1T", "CH3[3H]"},
      {"InChI=1S/H2O/h1H2/i/hD2", "[2H]2O"},
      {"InChI=1S/C2H6O/c1-2-3/h3H,2H2,1H3/i1+1,2+1", "[13C]2H6O"},
      {"InChI=1S/C3H8O/c1-3-4-2/h3H2,1-2H3/i2D,3+1", "C2[13C]H7[2H]O"},  // C[13CH2]OC[2H]
      {"InChI=1S/C2H6.CH4/c1-2;/h1-2H3;1H4/i;1+1", "C2[13C]H10"},        // CC.[13CH4]
      {"InChI=1S/CH4O.CH4/c1-2;/h2H,1H3;1H4/i2D;1+1", "C[13C]H7[2H]O"},
      {"InChI=1S/2CH4/h2*1H4/i2*1+1", "[13C]2H8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formula_of(c.inchi), c.formula) << c.inchi;
  }
}

TEST(Inchi, RefusesWhatIsNotInchiWithItsPlace) {
  struct Case {
    const char* inchi;
    std::size_t offset;
    stoich::errc code;
    const char* reason;
  };
  using stoich::errc;
  const Case cases[] = {
      {"1S/C2H6O", 0, errc::syntax, "an InChI begins with InChI=1S/ (or InChI=1/)"},
      {"InChI=1SC2H6O", 8, errc::syntax, "a '/' after the InChI version"},
      {"InChI=1S/C2H6O/", 14, errc::syntax, "a '/' with no layer after it"},
      {"InChI=1S/C2H6O.", 15, errc::syntax, "the end where a formula belongs"},
      {"InChI=1S/C0H6", 10, errc::syntax, "a count of 0"},
      {"InChI=1S/CH4C", 12, errc::syntax, "an element written twice in one part"},
      {"InChI=1S/Xx", 9, errc::unknown_element, "unknown element symbol \"Xx\""},
      {"InChI=1S/CH4 methane", 12, errc::syntax, "' ', which no InChI holds"},
      {"InChI=1S/Fe/q3", 13, errc::syntax, "'3' where a '+' or '-' belongs"},
      {"InChI=1S/H2O/p-3", 14, errc::syntax, "more protons taken than there are hydrogens"},
      {"InChI=1S/CH4/i2+1", 14, errc::syntax, "no atom 2 in its part of the formula"},
      {"InChI=1S/CH4/i1+9", 14, errc::unknown_element,
       "no isotope [21C] in the table of isotopes (data/isotopes.tsv)"},
      {"InChI=1S/CH4/i1D5", 15, errc::syntax, "more D and T than there are hydrogens"},
      {"InChI=1S/CH4/i;1+1", 15, errc::syntax,
       "an isotopic entry for a part the formula does not have"},
      {"InChI=1S/CH4/i1", 15, errc::syntax, "the end where a mass shift, D or T belongs"},
      {"InChI=1S/CH4/i1D0", 16, errc::syntax, "a count of 0"},
      {"InChI=1S/99999999999999999999H", 9, errc::syntax, "a count beyond 2^64 - 1"},
      {"InChI=1S/9999999999H9999999999", 9, errc::overflow, "a count beyond 2^64 - 1"},
  };
  for (const Case& c : cases) {
    try {
      stoich::read_inchi(c.inchi, WeightTable::standard);
      ADD_FAILURE() << c.inchi << " was read";
    } catch (const stoich::input_error& e) {
      EXPECT_EQ(e.code(), c.code) << c.inchi;
      EXPECT_EQ(e.offset(), c.offset) << c.inchi;
      EXPECT_EQ(e.reason(), c.reason) << c.inchi;
    }
  }
}

}  // namespace
