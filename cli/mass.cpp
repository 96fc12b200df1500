// stoich mass: molar masses and mass compositions.
#include <algorithm>
#include <string>
#include <vector>

#include "driver.h"
#include "formula.h"
#include "number_text.h"

namespace cli {

namespace {

// The composition as aligned columns: symbol, count, mass, percent. Written
// out by hand rather than through Table: a batch of a million formulas spends
// most of its time here.
void put_table(const std::vector<stoich::ElementShare>& shares, std::string& out) {
  struct Row {
    const std::string* symbol;
    std::string count, mass, percent;
  };
  std::vector<Row> rows;
  rows.reserve(shares.size());
  std::size_t width[4] = {0, 0, 0, 0};
  for (const stoich::ElementShare& e : shares) {
    rows.push_back(Row{&e.symbol, std::to_string(e.count), stoich::fixed(e.mass, 3),
                       stoich::fixed(e.percent, 2)});
    const Row& r = rows.back();
    width[0] = std::max(width[0], r.symbol->size());
    width[1] = std::max(width[1], r.count.size());
    width[2] = std::max(width[2], r.mass.size());
    width[3] = std::max(width[3], r.percent.size());
  }
  for (const Row& r : rows) {
    out.append("  ").append(*r.symbol).append(width[0] - r.symbol->size() + 2, ' ');
    out.append(width[1] - r.count.size(), ' ').append(r.count).append(2, ' ');
    out.append(width[2] - r.mass.size(), ' ').append(r.mass).append(" g/mol  ");
    out.append(width[3] - r.percent.size(), ' ').append(r.percent).append(" %\n");
  }
}

}  // namespace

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
      if (hill != item) out.append(" (").append(item).append(")");
      out.append(": ").append(stoich::fixed(stoich::molar_mass(species), 3)).append(" g/mol\n");
      put_table(stoich::mass_composition(species), out);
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
