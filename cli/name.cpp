// stoich name: the systematic name of a formula, or the formula of a name.
#include <optional>
#include <string>

#include <stoichiometry/error.h>
#include <stoichiometry/names.h>
#include <stoichiometry/notation.h>

#include "driver.h"
#include "weights_option.h"

namespace cli {

namespace {

struct Named {
  std::string formula;
  std::string name;
  bool from_name;  // which of the two the item was
};

Named named(const std::string& item, stoich::WeightTable table) {
  if (stoich::looks_like_name(item)) return Named{stoich::formula_of_name(item), item, true};
  const std::optional<std::string> name = stoich::name_of_formula(item, table);
  if (!name) {
    throw stoich::no_answer(stoich::errc::no_fit,
                            "no systematic name of the kinds known (ionic compounds, binary "
                            "compounds of nonmetals, acids, hydrates)");
  }
  return Named{item, *name, false};
}

}  // namespace

void add_name(Registry& registry) {
  Subcommand& sub = registry.add(
      "name", "Systematic names of formulas, and formulas of names", "ITEM",
      "formulas, such as Fe2(SO4)3 or N2O4, or names, such as 'iron(III) sulfate' (quoted when "
      "they have blanks)",
      "  stoich name Fe2(SO4)3 N2O4 CuSO4.5H2O\n  stoich name 'ammonium phosphate' 'sulfuric acid'",
      Operands::each);
  const auto weights = add_weights_option(sub.options);
  sub.make = [&sub, weights] {
    Command command;
    command.text = [weights, unicode = sub.unicode](const std::string& item, std::string& out) {
      const Named n = named(item, weights->table());
      const std::string formula = unicode ? stoich::to_unicode(n.formula) : n.formula;
      out += n.from_name ? item + ": " + formula + "\n" : formula + ": " + n.name + "\n";
    };
    command.json = [weights](const std::string& item) {
      const Named n = named(item, weights->table());
      Json object = Json::object();
      object["read_as"] = n.from_name ? "name" : "formula";
      object["formula"] = n.formula;
      object["name"] = n.name;
      return object;
    };
    return command;
  };
}

}  // namespace cli
