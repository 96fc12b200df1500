// stoich empirical: the empirical formula of a molecular formula, or of a
// composition by mass, with the molecular formula for a measured molar mass.
#include "empirical.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "composition.h"
#include "driver.h"
#include "element.h"
#include "number_text.h"
#include "table.h"

namespace cli {

namespace {

struct Options {
  double tolerance = 0.05;
  double molar_mass = 0.0;  // 0: none given
  bool steps = false;
};

bool is_composition(const std::string& item) { return item.find('=') != std::string::npos; }

// A share with as many decimals as it was written with: 40.0 stays "40.0".
std::string as_written(const std::vector<stoich::Share>& shares, const std::string& symbol) {
  for (const stoich::Share& s : shares) {
    if (s.symbol == symbol) {
      return s.decimals >= 0 && s.decimals <= 20 ? stoich::fixed(s.value, s.decimals)
                                                 : stoich::shortest(s.value);
    }
  }
  return "";
}

}  // namespace

// A number inside an operand is part of the command line: a malformed one is
// a usage error, as a malformed option value is.
void check_share_numbers(const Subcommand& sub) {
  if (sub.args.size() == 1 && sub.args[0] == "-") return;
  for (const std::string& arg : sub.args) {
    // An operand may hold several shares, quoted together.
    std::size_t start = 0;
    while (start < arg.size()) {
      const std::size_t end = std::min(arg.find_first_of(" \t", start), arg.size());
      const std::string_view share = std::string_view(arg).substr(start, end - start);
      const std::size_t equals = share.find('=');
      if (equals != std::string_view::npos &&
          !stoich::well_formed_number(share.substr(equals + 1))) {
        throw UsageError("not a number: \"" + std::string(share.substr(equals + 1)) + "\" in " +
                         std::string(share));
      }
      start = end + 1;
    }
  }
}

void add_empirical(Registry& registry) {
  Subcommand& sub = registry.add(
      "empirical", "Empirical formula of a formula, or of a composition by mass", "ITEM",
      "a formula (C6H12O6), or shares by mass in percent or grams (C=40.0 H=6.71 O=53.28)",
      "  stoich empirical C6H12O6\n"
      "  stoich empirical C=40.0 H=6.71 O=53.28\n"
      "  stoich empirical --molar-mass 180.16 --steps C=40.0 H=6.71 O=53.28\n"
      "  stoich empirical --json - < analyses.txt",
      Operands::joined);
  auto options = std::make_shared<Options>();
  sub.app
      ->add_option("--tolerance", options->tolerance,
                   "how near a whole number each ratio times the multiplier must be")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 0.5));
  sub.app
      ->add_option("--molar-mass", options->molar_mass,
                   "measured molar mass in g/mol: gives the molecular formula too")
      ->check(CLI::PositiveNumber);
  sub.app->add_flag("--steps", options->steps, "show the working, element by element");

  sub.make = [&sub, options] {
    check_share_numbers(sub);
    Command command;
    command.text = [options](const std::string& item, std::string& out) {
      if (!is_composition(item)) {
        const std::string empirical = find_empirical(item);
        out += "empirical: " + empirical + "\n";
        if (options->molar_mass > 0.0) {
          out += "molecular: " + stoich::molecular_formula(empirical, options->molar_mass) + "\n";
        }
        return;
      }
      const auto shares = stoich::read_composition(item, "empirical");
      const stoich::EmpiricalWorking working =
          stoich::empirical_working(stoich::share_map(shares), options->tolerance);
      if (options->steps) {
        Table table;
        table.row({"element", "share", "weight", "moles", "ratio",
                   "x " + std::to_string(working.multiplier), "count"});
        for (const stoich::EmpiricalStep& s : working.steps) {
          table.row({s.symbol, as_written(shares, s.symbol), stoich::shortest(s.weight),
                     stoich::fixed(s.moles, 4), stoich::fixed(s.ratio, 3),
                     stoich::fixed(s.scaled, 3), std::to_string(s.count)});
        }
        table.put(out);
      }
      out += "empirical: " + working.formula + "\n";
      if (options->molar_mass > 0.0) {
        out +=
            "molecular: " + stoich::molecular_formula(working.formula, options->molar_mass) + "\n";
      }
    };
    command.json = [options](const std::string& item) {
      Json object = Json::object();
      if (!is_composition(item)) {
        const std::string empirical = find_empirical(item);
        object["empirical"] = empirical;
        if (options->molar_mass > 0.0) {
          object["molecular"] = stoich::molecular_formula(empirical, options->molar_mass);
        }
        return object;
      }
      const auto shares = stoich::read_composition(item, "empirical");
      const stoich::EmpiricalWorking working =
          stoich::empirical_working(stoich::share_map(shares), options->tolerance);
      object["empirical"] = working.formula;
      object["multiplier"] = working.multiplier;
      Json steps = Json::array();
      for (const stoich::EmpiricalStep& s : working.steps) {
        Json row = Json::object();
        row["symbol"] = s.symbol;
        row["share"] = s.share;
        row["weight"] = s.weight;
        row["moles"] = s.moles;
        row["ratio"] = s.ratio;
        row["scaled"] = s.scaled;
        row["count"] = s.count;
        steps.push_back(std::move(row));
      }
      object["steps"] = std::move(steps);
      if (options->molar_mass > 0.0) {
        object["molecular"] = stoich::molecular_formula(working.formula, options->molar_mass);
      }
      return object;
    };
    return command;
  };
}

}  // namespace cli
