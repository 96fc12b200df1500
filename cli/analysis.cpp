// stoich analysis: found mass percentages against those of a formula.
#include <memory>
#include <string>

#include <stoichiometry/empirical.h>
#include <stoichiometry/number_text.h>
#include <stoichiometry/report.h>

#include "driver.h"
#include "render.h"
#include "weights_option.h"

namespace cli {

namespace {

using stoich::report::AnalysisView;

void put_text(const AnalysisView& v, bool unicode, std::string& out) {
  out += notation_text(v.formula.text(), unicode);
  out += '\n';
  put_table(v.elements, out, "  ");
  v.passes.append_text(out);
  out += '\n';
}

}  // namespace

void add_analysis(Registry& registry) {
  Subcommand& sub = registry.add(
      "analysis", "Found mass percentages checked against a formula", "PART",
      "a formula and found percentages of some of its elements (C6H12O6 C=40.1 H=6.6); the "
      "operands are joined, with blanks, into one item",
      "  stoich analysis C6H12O6 C=40.1 H=6.6\n  stoich analysis --limit 0.3 C8H10N4O2 C=49.2 "
      "H=5.3 N=28.7",
      Operands::joined);
  sub.usage = "FORMULA SHARE...";
  auto limit = std::make_shared<double>(stoich::kAnalysisLimit);
  sub.options.number("--limit", *limit, "largest difference that passes, in percentage points",
                     Bounds{0.0, std::nullopt}, stoich::shortest(stoich::kAnalysisLimit));
  const auto weights = add_weights_option(sub.options);

  sub.make = [&sub, limit, weights] {
    check_share_numbers(sub);
    Command command;
    command.text = [limit, weights, unicode = sub.unicode](const std::string& item,
                                                           std::string& out) {
      put_text(view_of(stoich::report::analysis(item, *limit, weights->table())), unicode, out);
    };
    command.json_line = [limit, weights](const std::string& item, std::string& out) {
      const auto v = view_of(stoich::report::analysis(item, *limit, weights->table()));
      put_record_line(item, weights.get(), v.record(), out);
    };
    return command;
  };
}

}  // namespace cli
