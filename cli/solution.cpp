// stoich solution: what to weigh for a solution, its molarity or its
// volume, from two of the three; and dilutions, from three of the four.
#include <memory>
#include <string>

#include <stoichiometry/amount.h>
#include <stoichiometry/error.h>
#include <stoichiometry/report.h>

#include "driver.h"
#include "render.h"
#include "weights_option.h"

namespace cli {

namespace {

using stoich::report::SolutionView;

struct Options {
  bool dilute = false;
  bool sig_figs = false;
};

SolutionView view(const Options& o, const WeightsChoice& w, const std::string& item) {
  if (o.dilute) return view_of(stoich::report::dilution(item, o.sig_figs));
  return view_of(stoich::report::solution(item, w.table(), o.sig_figs));
}

void put_text(const Options& o, const WeightsChoice& w, bool unicode, const std::string& item,
              std::string& out) {
  const SolutionView v = view(o, w, item);
  if (v.dilution) {
    out += "stock: " + v.stock_molarity.text() + ", " + v.stock_litres.text() + "\n";
    out += "final: " + v.final_molarity.text() + ", " + v.final_litres.text() + "\n";
    return;
  }
  out += notation_text(v.formula.text(), unicode) + ": " + v.molar_mass.text() + " g/mol\n";
  out += "mass: " + v.grams.text() + "\n";
  out += "moles: " + v.moles.text() + "\n";
  out += "volume: " + v.litres.text() + "\n";
  out += "molarity: " + v.molarity.text() + "\n";
}

// A malformed quantity among the operands is a usage error, as a malformed
// amount of stoich yield is.
void check_quantities(const Subcommand& sub, bool dilute) {
  if (sub.args.size() == 1 && sub.args[0] == "-") return;
  bool first = !dilute;  // the species comes first
  // Joined as the item is, so that a unit in an operand of its own ("0.200" "M") goes with its
  // number.
  std::string joined;
  for (const std::string& arg : sub.args) joined += (joined.empty() ? "" : " ") + arg;
  for (const stoich::report::Word& word : stoich::report::quantity_words(joined, false)) {
    if (first) {
      first = false;
      continue;
    }
    try {
      stoich::read_measure(word.text, 0);
    } catch (const stoich::input_error& e) {
      if (e.code() != stoich::errc::syntax) continue;  // a value out of range: bad input
      throw UsageError("not a quantity: \"" + std::string(word.text) + "\": " + e.reason());
    }
  }
}

}  // namespace

void add_solution(Registry& registry) {
  Subcommand& sub = registry.add(
      "solution", "Solutions: what to weigh, their molarity or volume; dilutions", "PART",
      "a species and two of its mass (or moles), volume and molarity, such as NaCl 0.200M "
      "500mL; with --dilute three of the stock's molarity and volume and the final molarity and "
      "volume, in that order; the operands are joined, with blanks, into one item",
      "  stoich solution NaCl 0.200M 500mL\n"
      "  stoich solution NaCl 5.844g 500mL\n"
      "  stoich solution --sig-figs NaCl 5.844g 0.200M\n"
      "  stoich solution --dilute 12.0M 0.500M 250mL\n"
      "  stoich solution --json - < solutions.txt",
      Operands::joined);
  sub.usage = "SPECIES QUANTITY QUANTITY | --dilute QUANTITY QUANTITY QUANTITY";
  const auto weights = add_weights_option(sub.options);
  auto options = std::make_shared<Options>();
  sub.options.flag("--dilute", options->dilute,
                   "a dilution: the missing one of stock molarity, stock volume, final molarity "
                   "and final volume");
  sub.options.flag("--sig-figs", options->sig_figs,
                   "print every result to the significant figures of the least precise value "
                   "given");
  sub.make = [&sub, weights, options] {
    check_quantities(sub, options->dilute);
    Command command;
    command.text = [weights, options, unicode = sub.unicode](const std::string& item,
                                                             std::string& out) {
      put_text(*options, *weights, unicode, item, out);
    };
    command.json_line = [weights, options](const std::string& item, std::string& out) {
      const SolutionView v = view(*options, *weights, item);
      // A dilution weighs nothing.
      put_record_line(item, v.dilution ? nullptr : weights.get(), v.record(), out);
    };
    return command;
  };
}

}  // namespace cli
