#ifndef STOICHIOMETRY_COMPOSITION_H
#define STOICHIOMETRY_COMPOSITION_H

// Compositions by mass as people write them: "C=40.0 H=6.71 O=53.28".
//
// An item is an element symbol, "=", and a number: digits, optionally a point
// and more digits, optionally an exponent (e or E, an optional sign, digits):
// "40", "6.71", "1.5e-3", and "40." (a point may end the digits); or the
// word "rest" for one element given by difference ("O=rest"). No sign, no
// blanks inside an item. Items are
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
  // Written "O=rest": the element makes up what the others leave, of 100 %
  // or of a sample's mass; its value is 0 until fill_rest works it out.
  bool rest = false;
};

// A composition by mass: percent, or grams, one unit for all.
using Composition = std::vector<Share>;

// Reads one item "SYMBOL=NUMBER" or "SYMBOL=rest", offsets within `item`.
Share read_share(std::string_view item, WeightTable weights = WeightTable::standard);

// Reads a whole list of items; offsets are within `text`. Refuses also an
// empty list, a symbol given twice, and a second rest.
Composition read_composition(std::string_view text, WeightTable weights = WeightTable::standard);

// A composition of values without a known precision, in the byte-wise order
// of the symbols.
Composition composition_of(const std::map<std::string, double>& shares);

// Symbol to value, as the routines of element.h take a composition. A symbol
// given twice keeps its first value.
std::map<std::string, double> share_map(const Composition& shares);

// The shares with the rest, if one is written, worked out by difference:
// 100 minus the others, or with `sample` (the sample's mass, the shares then
// grams) the sample minus the others, summed in the order given. The rest is
// known to the coarsest place of the numbers it comes from (the sample's
// `sample_decimals` among them; unset where one is not known). Refuses
// (errc::bad_value, no offset) a rest with no other share, two rests, and
// others that leave nothing: "the other shares add up to 104.2: nothing is
// left for O".
Composition fill_rest(Composition shares, std::optional<double> sample = std::nullopt,
                      std::optional<int> sample_decimals = std::nullopt);

// Whether `text` is a number by the grammar above.
bool well_formed_number(std::string_view text);

// The place of the last digit of a number by the grammar above, as Share
// holds it ("5.00": 2); unset for any other text.
std::optional<int> written_decimals(std::string_view number);

// The share's value with as many decimals as it was written with: 40.0
// stays "40.0", 1.5e-3 becomes "0.0015"; the shortest text that reads back
// as the value where the precision is unknown or beyond 20 decimals.
std::string as_written(const Share& share);

}  // namespace stoich

#endif  // STOICHIOMETRY_COMPOSITION_H
