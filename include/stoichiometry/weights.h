#ifndef STOICHIOMETRY_WEIGHTS_H
#define STOICHIOMETRY_WEIGHTS_H

// The elements and their atomic weights, looked up without exceptions.
//
// Two tables: the standard atomic weights, which every routine of this
// library uses unless told otherwise, and the original one of Element
// (element.h), which element.h's routines keep. A symbol is matched exactly and case-sensitively ("Ca", not "CA").
#include <cstddef>
#include <optional>
#include <string_view>

namespace stoich {

enum class WeightTable { original, standard };

// An element of the periodic table, by atomic number.
struct ElementInfo {
  int number;  // atomic number, 1 to 118
  std::string_view symbol;
};

// The 118 elements from H to Og, in order of atomic number.
std::size_t element_count() noexcept;
const ElementInfo& element_at(std::size_t index) noexcept;  // index = number - 1

// The element of `symbol`, if there is one.
std::optional<ElementInfo> element_of(std::string_view symbol) noexcept;

// The atomic weight, g/mol, that Element::getWeight gives, or nothing where
// the original table lacks the element (Po, At, Rn, Fr, Ra, Ac).
std::optional<double> original_weight(std::string_view symbol);

// A standard atomic weight of CIAAW (IUPAC), abridged to five significant
// figures as textbooks print them: the 2021 table with the revisions of 2024
// (Zr, Gd, Lu), from data/standard_atomic_weights.tsv, which names the source.
struct AtomicWeight {
  double value;        // g/mol
  double uncertainty;  // the +- of the abridged value; 0 for a mass number
  // No standard atomic weight (no stable isotope, and no characteristic
  // terrestrial composition as Th, Pa and U have): value is then the mass
  // number of the longest-lived isotope, as tables print it in brackets.
  bool mass_number;
};

// The standard atomic weight of every one of the 118 elements, or nothing
// for a symbol that names none.
std::optional<AtomicWeight> standard_weight(std::string_view symbol) noexcept;

// The atomic weight, g/mol, of `table`: original_weight, or standard_weight's
// value (a mass number included). Nothing for a symbol the table lacks.
std::optional<double> atomic_weight(std::string_view symbol, WeightTable table);

// "original" or "standard".
const char* table_name(WeightTable table) noexcept;

}  // namespace stoich

#endif  // STOICHIOMETRY_WEIGHTS_H
