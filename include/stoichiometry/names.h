#ifndef STOICHIOMETRY_NAMES_H
#define STOICHIOMETRY_NAMES_H

// Names of compounds both ways, by the IUPAC 2005 Recommendations as
// general chemistry teaches them, with the element and ion names of
// data/ions.tsv:
//   ionic compounds: a cation (a metal, with its charge as a Roman numeral
//     where it takes more than one: "iron(III)"; ammonium, hydronium,
//     mercury(I)) and an anion ("chloride", "sulfate", "hydrogen carbonate"):
//     "iron(III) sulfate" is Fe2(SO4)3, "ammonium phosphate" (NH4)3PO4;
//   binary compounds of two nonmetals with Greek prefixes, mono- left out on
//     the first and the a or o of a prefix before "oxide": "dinitrogen
//     tetroxide" N2O4, "carbon monoxide" CO, "sulfur hexafluoride" SF6;
//     hydrogen first takes no prefixes: "hydrogen chloride" HCl;
//   acids: "hydro-...-ic acid" of a monatomic anion or cyanide
//     ("hydrochloric acid" HCl), "-ic acid" of an -ate ion and "-ous acid"
//     of an -ite ion ("sulfuric acid" H2SO4, "nitrous acid" HNO2);
//   hydrates: a last word "pentahydrate" and the like, written ".5H2O".
// Names are read case-insensitively, blanks between words of any number.
// Metals named without a numeral are those of one usual charge: groups 1 and
// 2, Al, Ga, Sc, Zn, Cd and Ag.
#include <optional>
#include <string>
#include <string_view>

#include <stoichiometry/formula.h>
#include <stoichiometry/weights.h>

namespace stoich {

// Whether `text` is to be read as a name rather than a formula: it starts
// with two small letters ("water", "iron(III) sulfate"; not "e-") or has
// three small letters in a row ("Glucose", "Sodium Chloride"), which no
// formula has; SMILES's aromatic atoms b c n o p s alone do not count
// ("c1ccccc1"). A name in capitals alone is not told from a formula.
bool looks_like_name(std::string_view text) noexcept;

// The formula a name stands for, written the way chemists write it: ions in
// order, groups in brackets, water of a hydrate after a '.': "Fe2(SO4)3",
// "CuSO4.5H2O", "N2O4", "H2SO4". Raises input_error (errc::syntax) for a
// word that is not a known one, its offset the word's, with the nearest
// known word named ("sulfat": did you mean "sulfate"?), and for a name
// whose parts do not make a compound (a metal of several charges without
// its numeral, two anions, ...).
std::string formula_of_name(std::string_view name);

// The systematic name of a formula, or nothing where it is none of the
// kinds above (an organic compound, a mixed salt, charges that do not
// balance). Raises input_error for text that is not a formula.
std::optional<std::string> name_of_formula(std::string_view formula,
                                           WeightTable weights = WeightTable::standard);

}  // namespace stoich

#endif  // STOICHIOMETRY_NAMES_H
