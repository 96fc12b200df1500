#ifndef STOICHIOMETRY_COMPOSITION_H
#define STOICHIOMETRY_COMPOSITION_H

// Compositions by mass as people write them: "C=40.0 H=6.71 O=53.28".
//
// An item is an element symbol, "=", and a number: digits, optionally a point
// and more digits, optionally an exponent (e or E, an optional sign, digits):
// "40", "6.71", "1.5e-3", and "40." (a point may end the digits). No sign,
// no blanks inside an item. Items are
// separated by blanks (spaces or tabs). Each symbol may appear once.
//
// Text is UTF-8, its positions counted in characters as notation.h says;
// the chemists' forms of formulas have no place in a share.
//
// Errors: stoich::input_error with the offset of the fault, in characters,
// and what it is: errc::unknown_element for a symbol the table lacks (the table given,
// the original one by default; the message as formula.h gives it),
// errc::duplicate for
// a symbol given twice, errc::bad_value for a number beyond the range of a
// double, errc::syntax for the rest.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <stoichiometry/error.h>
#include <stoichiometry/weights.h>

namespace stoich {

// One element's share, with the precision it was written to.
struct Share {
  std::string symbol;
  double value = 0.0;  // the double nearest to the number written
  // The place of the last digit written: the number is given to within half
  // of 10^-decimals ("40.0": 1, "40": 0, "6.71": 2, "4e1": -1, "1.5e-3": 4).
  // Unset where the precision is not known (a value computed, not written).
  std::optional<int> decimals;
};

// A composition by mass: percent, or grams, one unit for all.
using Composition = std::vector<Share>;

// Reads one item "SYMBOL=NUMBER", offsets within `item`.
Share read_share(std::string_view item, WeightTable weights = WeightTable::original);

// Reads a whole list of items; offsets are within `text`. Refuses also an
// empty list and a symbol given twice.
Composition read_composition(std::string_view text, WeightTable weights = WeightTable::original);

// A composition of values without a known precision, in the byte-wise order
// of the symbols.
Composition composition_of(const std::map<std::string, double>& shares);

// Symbol to value, as the routines of element.h take a composition. A symbol
// given twice keeps its first value.
std::map<std::string, double> share_map(const Composition& shares);

// Whether `text` is a number by the grammar above.
bool well_formed_number(std::string_view text);

// The share's value with as many decimals as it was written with: 40.0
// stays "40.0", 1.5e-3 becomes "0.0015"; the shortest text that reads back
// as the value where the precision is unknown or beyond 20 decimals.
std::string as_written(const Share& share);

}  // namespace stoich

#endif  // STOICHIOMETRY_COMPOSITION_H
