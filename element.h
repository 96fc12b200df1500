#ifndef STOICHIOMETRY_ELEMENT_H
#define STOICHIOMETRY_ELEMENT_H

#include <map>
#include <string>

// Atomic weights, and the mole ratios of a composition by mass.
//
// Element symbols are matched exactly as the table holds them ("H", "He",
// "Ca"): case-sensitive, no blanks, no element names. The table holds the 112
// elements from H to Og except Po, At, Rn, Fr, Ra and Ac.
class Element {
  // Symbol to standard atomic weight in g/mol; built before main and never
  // changed afterwards.
  static const std::map<std::string, double> weights;

 public:
  // The atomic weight of the element `name`.
  // Raises std::out_of_range ("map::at") if the table has no such symbol.
  static double getWeight(const std::string& name) { return weights.at(name); }

  // Writes, for each element of `elms` (symbol to mass share: percent, or
  // grams, the same unit for all), its amount in moles relative to the
  // smallest amount that is a number, however large that is, one line per
  // element in the byte-wise order of the symbols, each line flushed:
  //   "Element <symbol> has this many moles: <ratio>"
  // The ratio is rounded up to hundredths (1.1 computed as a double prints
  // 1.11) and printed with six significant digits. Shares are not checked:
  // zero, negative, infinite and NaN shares go through IEEE arithmetic, so a
  // zero share makes its own line nan and the others inf.
  // Returns an empty string. The caller's map is not changed.
  // Raises std::out_of_range for a symbol not in the table, before it writes
  // anything.
  static std::string find_empirical(std::map<std::string, double> elms);
};

// The empirical formula of a molecular formula: "C6H12O6" gives "CH2O".
//
// Takes element symbols exactly as the weight table holds them, each with an
// optional count; groups in parentheses or square brackets, nested to any
// depth, each with an optional count; and parts joined by ".", "*" or the
// middle dot (U+00B7, UTF-8), each of which may begin with a count that
// multiplies the whole part ("CuSO4·5H2O"). No white space.
// Returns every element's count over the whole formula, divided by their
// greatest common divisor, in Hill order: with carbon, C first, H next, then
// the others in the byte-wise order of their symbols; without carbon, every
// symbol in that order. A count of 1 is left out: "Ca(OH)2" gives "CaH2O2",
// "NaCl" gives "ClNa". The result is itself a formula that gives itself.
// Writes nothing. Time and memory are linear in the length of the text.
// Raises std::invalid_argument, with what is wrong and its position (bytes,
// counted from 1), for: an empty text; a character outside the notation; a
// lower-case letter that does not follow a capital; a symbol the table lacks;
// a count of 0 or with a leading zero; an unbalanced, mismatched or empty
// group; a dot inside a group, or with no part before or after it; a count
// with no formula after it; a count or total beyond 2^64 - 1.
std::string find_empirical(const std::string& compound);

// The empirical formula of a composition by mass: {{"Fe", 34.97}, {"O", 15.03}}
// gives "Fe2O3".
//
// Takes element symbol to mass share (percent, or grams: one unit for all),
// and the tolerance within which a ratio counts as whole.
// Amounts are share / atomic weight, and ratios are amounts / the smallest
// amount, unrounded. The multiplier is the smallest m from 1 to 100 at which
// every ratio times m lies within `tolerance` of a whole number; the counts
// are those whole numbers, written as find_empirical writes them.
// Writes nothing.
// Raises std::invalid_argument, naming the element, for an empty composition,
// a symbol the table lacks, or a share that is zero, negative or not finite;
// and for a tolerance outside (0, 0.5). Raises std::domain_error when no
// multiplier up to 100 makes every ratio whole, or when a ratio is too large
// for counts that a double holds exactly.
std::string empirical_formula(const std::map<std::string, double>& composition,
                              double tolerance = 0.05);

#endif  // STOICHIOMETRY_ELEMENT_H
