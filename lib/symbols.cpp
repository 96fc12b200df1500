#include "symbols.h"

#include <optional>
#include <string>
#include <string_view>

#include <stoichiometry/error.h>
#include <stoichiometry/isotopes.h>
#include <stoichiometry/weights.h>

#include "atoms.h"
#include "refuse.h"
#include "text.h"

namespace stoich::detail {

const SymbolTable& symbol_table() {
  static const SymbolTable table = [] {
    SymbolTable t;
    for (std::size_t k = 0; k < element_count(); ++k) {
      const std::string_view symbol = element_at(k).symbol;
      const std::size_t key = symbol_key(symbol.data(), symbol.size());
      if (const std::optional<double> weight = original_weight(symbol)) {
        t.original.has.set(key);
        t.original.weight[key] = *weight;
      }
      if (const std::optional<AtomicWeight> w = standard_weight(symbol)) {
        t.standard.has.set(key);
        t.standard.weight[key] = w->value;
        t.uncertainty[key] = w->uncertainty;
        t.mass_number[key] = w->mass_number;
      }
    }
    t.known = t.original.has | t.standard.has;
    return t;
  }();
  return table;
}

std::optional<double> label_weight(std::string_view key) {
  const std::optional<AtomKey> atom = split_atom_key(key);
  if (!atom || atom->mass_number == 0) return std::nullopt;
  const std::optional<Isotope> i = isotope(atom->symbol, atom->mass_number);
  if (!i) return std::nullopt;
  return i->mass;
}

void refuse_symbol(std::string_view symbol, WeightTable table, std::optional<std::size_t> offset,
                   Unknown how) {
  const std::string s(symbol);
  const WeightTable other =
      table == WeightTable::standard ? WeightTable::original : WeightTable::standard;
  if (how == Unknown::naming_other_table && weight_of(symbol, other)) {
    // Each face says how to choose the other table (report::Failure::table_with_it).
    refuse(errc::unknown_element,
           "\"" + s + "\" is not in the " + table_name(table) + " table of atomic weights; the " +
               table_name(other) + " table has it",
           offset, {s});
  }
  refuse(errc::unknown_element, "unknown element symbol \"" + s + "\"", offset, {s});
}

}  // namespace stoich::detail
