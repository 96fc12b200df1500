#ifndef STOICHIOMETRY_FORMULA_H
#define STOICHIOMETRY_FORMULA_H

// Chemical formulas: one reader for every routine that takes formula text,
// the Hill writer, molar masses and mass compositions.
//
// Notation: element symbols exactly as the weight table holds them, each with
// an optional count; groups in () or [], nested to any depth, each with an
// optional count; parts joined by ".", "*" or the middle dot (U+00B7), each of
// which may begin with a count ("CuSO4·5H2O"). No white space. Counts are
// whole numbers from 1 to 2^64 - 1; so is every element's total.
//
// Decimal counts are refused: a "0." before a digit ("Fe0.95O"), and a "."
// that stands between a count and a digit where the part after it holds at
// most one element: its leading count, then nothing or one symbol with an
// optional count, then the next dot, the charge or the end ("C1.5H3",
// "Fe1.5O", "Cu1.8S", "H2.5"). Read as a dot, these would be C + 5 H3 and
// Fe + 5 O; a real adduct's part after its count holds two elements or more,
// or a group: "CuSO4.5H2O", "Na2CO3.10H2O", "CuSO4.5(H2O)", "C12H22O11.H2O".
// The message writes both readings; the offset is the '.'. Write an adduct of
// one element with "*" or the middle dot ("C1*5H3"), which are never read as
// a decimal point. (find_empirical in element.h reads such a '.' as a dot, as
// it always has.)
//
// Labelled atoms: an isotope in brackets stands for atoms of that isotope
// alone, with an optional count after it: "[13C]6H12O6", "H2[18O]",
// "C5[13C]H12O6" (natural and labelled atoms of one element side by side);
// D and T stand for [2H] and [3H] ("CD3OD"). The bracket holds the mass
// number (no leading zero) and one symbol, nothing else: any other bracket
// is a group ("[Fe(CN)6]^4-", "[2H2O]" is a group and refused). The isotope
// must be in the table of isotopes (isotopes.h): a natural isotope of its
// element or one of the labels listed there. A labelled atom weighs its
// isotope's mass (u, as g/mol) in either table of weights, with no
// uncertainty of its own. The routines of element.h read no labels.
//
// Weights: every routine that reads or weighs a formula takes the table to
// use (weights.h), the original one unless told otherwise. The reader knows
// the symbols of both tables; one that the table in use lacks is refused,
// and where the other table has it (Po, At, Rn, Fr, Ra and Ac are in the
// standard one only) the message says so.
//
// Where charges are allowed, a species may end in a charge:
//   "^" or "{...}" around an optional number and a sign: SO4^2-, Fe{3+}, H^+;
//   a bare sign, for a charge of one, after a letter or a closing bracket:
//   H+, OH-, Cl-, [Fe(CN)6]^4- ; or after a one-digit count of the last of two
//   or more elements: NH4+, MnO4-, H3O+.
// A bare sign after any other count is refused, since the count and the
// charge could run together (Fe3+, O2-, SO42-, [Fe(CN)6]4-): the message
// shows both readings written unambiguously. The electron is e- (or e^-,
// e{-}): charge -1, no atoms.
//
// Chemists' notation (notation.h) is read too: "C₆H₁₂O₆", "SO₄²⁻", "e⁻",
// "CuSO₄•5H₂O", each as what its ASCII form means.
//
// Errors: stoich::input_error (a std::invalid_argument), with the offset of
// what is wrong in characters (code points, counted from 0) and what it is. Its code is
// errc::unknown_element for a symbol the table lacks (names(): the symbol;
// reason: unknown element symbol "Xx", or for a symbol of the other table
// only: "Ra" is not in the original table of atomic weights; the standard
// table has it),
// errc::overflow for an element's total beyond 2^64 - 1 (each count written
// being within it), and errc::syntax for every other fault, a count written
// beyond 2^64 - 1 included: that is a fault of the text as written. what() is
// "at position N: REASON", N counted from 1, or the reason alone for an empty
// text, which has no position.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <stoichiometry/error.h>
#include <stoichiometry/weights.h>

namespace stoich {

// The former name of input_error, kept while callers move to the new one.
using parse_error = input_error;

// The molar mass of the electron, g/mol: an ion's molar mass takes or gives
// back this much per unit of charge.
inline constexpr double kElectronMass = 0.000548579909;

// A formula read as written, before any reduction. Each key of `counts` is
// an element's symbol for its natural atoms ("C"), or for labelled atoms the
// isotope as the formula writes it, mass number and symbol in brackets
// ("[13C]", "[2H]" also for D): plain strings, byte-wise ordered, the labels
// after every symbol. {"H": 12, "O": 6, "[13C]": 6} is [13C]6H12O6.
struct Species {
  std::map<std::string, std::uint64_t> counts;  // symbol or label to total count
  std::int64_t charge = 0;                      // in elementary charges
};

// Reads a formula that may carry a charge.
Species read_species(std::string_view text, WeightTable weights = WeightTable::standard);

// Every element's total count in a formula without a charge: "Ca(OH)2" gives
// {Ca: 1, H: 2, O: 2}. Raises input_error, also for a charge.
std::map<std::string, std::uint64_t> element_counts(std::string_view formula,
                                                    WeightTable weights = WeightTable::standard);

// The formula in Hill order: with carbon, C first, H next, then the others in
// the byte-wise order of their symbols; without carbon, every symbol in that
// order. Labelled atoms follow their element's natural atoms, by mass number,
// and count as their element ("C5[13C]H12O6", "[13C]6H12O6", "[2H]2O"). A
// count of 1 is left out. With `reduce`, the counts are first divided
// by their greatest common divisor. A charge is written last, as ^2-, ^- or
// ^+ (left out when reduced).
std::string hill_formula(const Species& species, bool reduce = false);

// The molar mass in g/mol: the sum, over the elements in the byte-wise order
// of their symbols, of count x atomic weight of `weights` (each product and
// each sum rounded to double on its own, from the first element on), minus
// charge x kElectronMass. Raises input_error for text that cannot be read,
// and (errc::unknown_element, no offset) for a Species made by hand that
// holds a symbol the table lacks.
double molar_mass(const Species& species, WeightTable weights = WeightTable::standard);
double molar_mass(std::string_view formula, WeightTable weights = WeightTable::standard);

// The standard uncertainty of molar_mass(species, weights), g/mol, taking the
// +- of each standard atomic weight as its standard uncertainty u: the atoms
// of one element share one weight, so their errors add (count x u), and the
// elements' errors are independent, so they add in quadrature: the square
// root of the sum of (count x u)^2 over the elements in byte-wise order. The
// electron's molar mass counts as exact; the electron alone gives 0.
// Empty for the original table, which states no uncertainties, and for a
// species holding an element whose standard value is a mass number (Tc, Pm,
// Po to Ac, Np and beyond: no standard atomic weight, so no uncertainty).
// Refuses what molar_mass refuses. C6H12O6: 180.156 +- 0.014.
std::optional<double> molar_mass_uncertainty(const Species& species, WeightTable weights);

// One element's share of a formula's mass.
struct ElementShare {
  std::string symbol;
  std::uint64_t count;
  double mass;     // count x atomic weight, g/mol
  double percent;  // 100 x mass / the sum of every element's mass
};

// The mass composition, in Hill order. The percentages are of the atoms'
// mass, so that they add up to 100 also for an ion. Empty for the electron.
std::vector<ElementShare> mass_composition(const Species& species,
                                           WeightTable weights = WeightTable::standard);
std::vector<ElementShare> mass_composition(std::string_view formula,
                                           WeightTable weights = WeightTable::standard);

// Everything the calculator and the page show of one formula, read once:
// the same values as hill_formula, molar_mass, molar_mass_uncertainty and
// mass_composition give with the same table.
struct FormulaSummary {
  std::string formula;    // hill_formula(species)
  std::string empirical;  // hill_formula(species, true)
  std::int64_t charge = 0;
  double molar_mass = 0.0;
  std::optional<double> uncertainty;   // molar_mass_uncertainty(species, weights)
  std::vector<ElementShare> elements;  // mass_composition(species)
};

// Arithmetic on species, atom by atom (labelled atoms apart from natural
// ones) and charge by charge, with every sum and product checked:
// add_species(CuSO4, times(H2O, 5)) is CuSO4.5H2O's atoms.
// add_species raises input_error (errc::overflow) where a count would pass
// 2^64 - 1 or the charge the range of int64.
Species add_species(const Species& a, const Species& b);
// Takes b's atoms and charge from a's. Raises input_error with errc::bad_value
// where a holds fewer atoms of an element than b ("C6H12O6 holds 0 N, fewer
// than the 1 of N2") or nothing would be left, errc::overflow for the charge.
Species subtract_species(const Species& a, const Species& b);
// `times` copies of a. Raises input_error with errc::bad_value for 0 and
// errc::overflow where a count or the charge would pass its range.
Species multiply_species(const Species& a, std::uint64_t times);

// Reads a formula that may carry a charge and sums it up. Raises input_error
// as read_species does.
FormulaSummary summarize(std::string_view text, WeightTable weights = WeightTable::standard);

}  // namespace stoich

#endif  // STOICHIOMETRY_FORMULA_H
