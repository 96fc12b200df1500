// stoich balance: chemical equations balanced with the smallest whole
// coefficients, or the reason there is no single answer.
#include <string>

#include <stoichiometry/report.h>

#include "driver.h"
#include "render.h"
#include "weights_option.h"

namespace cli {

namespace {

using stoich::report::BalanceView;

BalanceView view(const WeightsChoice& w, const std::string& item) {
  return view_of(stoich::report::balance(item, w.table()));
}

void put_text(const WeightsChoice& w, bool unicode, const std::string& item, std::string& out) {
  out += notation_text(view(w, item).equation.text(), unicode);
  out += '\n';
}

}  // namespace

void add_balance(Registry& registry) {
  Subcommand& sub = registry.add(
      "balance", "Balance chemical equations with the smallest whole coefficients", "EQUATION",
      "equations, such as 'C3H8 + O2 -> CO2 + H2O' or 'MnO4- + Fe^2+ + H+ = Mn^2+ + Fe^3+ + H2O'",
      "  stoich balance 'C3H8 + O2 -> CO2 + H2O'\n"
      "  stoich balance --json 'Cr2O7^2- + H+ + e- -> Cr^3+ + H2O'\n"
      "  stoich balance - < equations.txt",
      Operands::each);
  const auto weights = add_weights_option(sub.options);
  sub.make = [&sub, weights] {
    Command command;
    command.text = [weights, unicode = sub.unicode](const std::string& item, std::string& out) {
      put_text(*weights, unicode, item, out);
    };
    // No "weights" key: balancing weighs nothing; the table only decides
    // which symbols are known.
    command.json_line = [weights](const std::string& item, std::string& out) {
      put_record_line(item, nullptr, view(*weights, item).record(), out);
    };
    command.equation_errors = true;
    return command;
  };
}

}  // namespace cli
