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
  // smallest amount, one line per element in the byte-wise order of the
  // symbols, each line flushed:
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

#endif  // STOICHIOMETRY_ELEMENT_H
