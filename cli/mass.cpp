// stoich mass: molar masses and mass compositions.
#include <string>

#include "driver.h"
#include "formula.h"
#include "number_text.h"
#include "table.h"

namespace cli {

void add_mass(Registry& registry) {
  Subcommand& sub = registry.add("mass", "Molar mass and mass composition of formulas", "FORMULA",
                                 "formulas, such as C6H12O6, CuSO4.5H2O, K4[Fe(CN)6] or SO4^2-",
                                 "  stoich mass C6H12O6\n  stoich mass --json 'CuSO4.5H2O' NaCl\n  "
                                 "stoich mass - < formulas.txt",
                                 Operands::each);
  sub.make = [] {
    Command command;
    command.blank_line_between = true;
    command.text = [](const std::string& item, std::string& out) {
      const stoich::Species species = stoich::read_species(item, "mass");
      const std::string hill = stoich::hill_formula(species);
      out += hill;
      if (hill != item) out += " (" + item + ")";
      out += ": " + stoich::fixed(stoich::molar_mass(species), 3) + " g/mol\n";
      Table table("  ");
      for (const stoich::ElementShare& e : stoich::mass_composition(species)) {
        table.row({e.symbol, std::to_string(e.count), stoich::fixed(e.mass, 3) + " g/mol",
                   stoich::fixed(e.percent, 2) + " %"});
      }
      table.put(out);
    };
    command.json = [](const std::string& item) {
      const stoich::Species species = stoich::read_species(item, "mass");
      Json object = Json::object();
      object["formula"] = stoich::hill_formula(species);
      object["empirical"] = stoich::hill_formula(species, true);
      object["charge"] = species.charge;
      object["molar_mass"] = stoich::molar_mass(species);
      Json elements = Json::array();
      for (const stoich::ElementShare& e : stoich::mass_composition(species)) {
        Json row = Json::object();
        row["symbol"] = e.symbol;
        row["count"] = e.count;
        row["mass"] = e.mass;
        row["percent"] = e.percent;
        elements.push_back(std::move(row));
      }
      object["elements"] = std::move(elements);
      return object;
    };
    return command;
  };
}

}  // namespace cli
