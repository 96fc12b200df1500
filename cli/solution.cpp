// stoich solution: what to weigh for a solution, its molarity or its
// volume, from two of the three; and dilutions, from three of the four.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <stoichiometry/amount.h>
#include <stoichiometry/error.h>
#include <stoichiometry/formula.h>
#include <stoichiometry/notation.h>
#include <stoichiometry/number_text.h>
#include <stoichiometry/report.h>
#include <stoichiometry/solution.h>

#include "driver.h"
#include "render.h"
#include "weights_option.h"

namespace cli {

namespace {

using stoich::report::SolutionView;

struct Options {
  bool dilute = false;
  bool sig_figs = false;
  bool steps = false;
  std::string density;  // "1.19g/mL"; empty: none
};

// "1.19g/mL": grams over a unit of volume, in g/L; checked as the command
// line is read.
std::optional<double> grams_per_litre(const std::string& text) {
  const std::size_t slash = text.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::optional<stoich::UnitScale> per = stoich::unit_scale(text.substr(slash + 1));
  if (!per || per->quantity != stoich::Quantity::volume) return std::nullopt;
  try {
    const stoich::Measure grams = stoich::read_measure(text.substr(0, slash));
    if (grams.quantity != stoich::Quantity::mass || !(grams.value > 0.0)) return std::nullopt;
    // One of the unit is times / over litres.
    return grams.value / (per->times / per->over);
  } catch (const stoich::input_error&) {
    return std::nullopt;
  }
}

// A species and its mass fraction alone ("HCl 37.0%"): the other
// concentrations, in water.
struct ByFraction {
  std::string formula;
  double molar_mass = 0.0;
  stoich::Concentration c;
  int figures = 0;
};

std::optional<ByFraction> by_fraction(const Options& o, const WeightsChoice& w,
                                      const std::string& item) {
  const std::vector<stoich::report::Word> words = stoich::report::quantity_words(item, false);
  if (o.dilute || words.size() != 2) return std::nullopt;
  stoich::Measure m;
  try {
    m = stoich::read_measure(words[1].text);
  } catch (const stoich::input_error&) {
    return std::nullopt;  // the report layer says what is wrong, and where
  }
  if (m.quantity != stoich::Quantity::fraction) return std::nullopt;
  ByFraction b;
  b.formula = std::string(words[0].text);
  const stoich::WeightTable table = w.table();
  b.molar_mass = stoich::molar_mass(stoich::read_species(b.formula, table), table);
  const double water = stoich::molar_mass(stoich::read_species("H2O", table), table);
  std::optional<double> density;
  if (!o.density.empty()) density = grams_per_litre(o.density);
  b.c = stoich::from_mass_fraction(m.value, b.molar_mass, water, density);
  b.figures = m.sig_figs;
  return b;
}

void put_fraction(const ByFraction& b, bool unicode, std::string& out) {
  const auto shown = [&](double x) {
    const std::string text = stoich::significant(x, b.figures);
    return unicode ? stoich::times_ten(text) : text;
  };
  out += notation_text(b.formula, unicode) + ": " + stoich::fixed(b.molar_mass, 3) + " g/mol\n";
  out += "mass percent: " + shown(100.0 * b.c.mass_fraction) + " %\n";
  out += "ppm: " + shown(1e6 * b.c.mass_fraction) + "\n";
  out += "molality: " + shown(b.c.molality) + " mol/kg\n";
  out += "mole fraction: " + shown(b.c.mole_fraction) + "\n";
  if (b.c.molarity) out += "molarity: " + shown(*b.c.molarity) + " M\n";
}

SolutionView view(const Options& o, const WeightsChoice& w, const std::string& item) {
  if (o.dilute) return view_of(stoich::report::dilution(item, o.sig_figs));
  return view_of(stoich::report::solution(item, w.table(), o.sig_figs));
}

void put_text(const Options& o, const WeightsChoice& w, bool unicode, const std::string& item,
              std::string& out) {
  if (const std::optional<ByFraction> b = by_fraction(o, w, item)) {
    put_fraction(*b, unicode, out);
    return;
  }
  const SolutionView v = view(o, w, item);
  // Significant figures with --unicode: an exponent as printed books write it.
  const auto number = [&](const stoich::report::Cell& c) {
    return unicode && o.sig_figs ? stoich::times_ten(c.text()) : c.text();
  };
  if (o.steps) {
    // The one formula used, as a textbook states it first.
    const std::string& f = v.found;
    out += f == "molarity"         ? "M = n / V, n = m / molar mass\n"
           : f == "litres"         ? "V = n / M, n = m / molar mass\n"
           : f == "grams"          ? "n = M V, m = n x molar mass\n"
           : f == "stock_litres"   ? "V1 = M2 V2 / M1\n"
           : f == "final_litres"   ? "V2 = M1 V1 / M2\n"
           : f == "final_molarity" ? "M2 = M1 V1 / V2\n"
                                   : "M1 = M2 V2 / V1\n";
  }
  if (v.dilution) {
    out += "stock: " + number(v.stock_molarity) + ", " + number(v.stock_litres) + "\n";
    out += "final: " + number(v.final_molarity) + ", " + number(v.final_litres) + "\n";
    return;
  }
  out += notation_text(v.formula.text(), unicode) + ": " + v.molar_mass.text() + " g/mol\n";
  out += "mass: " + number(v.grams) + "\n";
  out += "moles: " + number(v.moles) + "\n";
  out += "volume: " + number(v.litres) + "\n";
  out += "molarity: " + number(v.molarity) + "\n";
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
      "  stoich solution --density 1.19g/mL HCl 37.0%\n"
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
  sub.options.flag("--steps", options->steps, "show the working: the formula used");
  sub.options.text("--density", options->density,
                   "the solution's density (1.19g/mL): with a mass fraction alone (HCl 37.0%), "
                   "the molarity too");
  sub.make = [&sub, weights, options] {
    if (!options->density.empty() && !grams_per_litre(options->density)) {
      throw UsageError("--density " + options->density + ": write grams per volume, as 1.19g/mL");
    }
    check_quantities(sub, options->dilute);
    Command command;
    command.text = [weights, options, unicode = sub.unicode](const std::string& item,
                                                             std::string& out) {
      put_text(*options, *weights, unicode, item, out);
    };
    command.json_line = [weights, options](const std::string& item, std::string& out) {
      if (const std::optional<ByFraction> b = by_fraction(*options, *weights, item)) {
        Json object = Json::object();
        put_weights(*weights, object);
        object["formula"] = b->formula;
        object["molar_mass"] = b->molar_mass;
        object["mass_fraction"] = b->c.mass_fraction;
        object["molality"] = b->c.molality;
        object["mole_fraction"] = b->c.mole_fraction;
        object["molarity"] = b->c.molarity ? Json(*b->c.molarity) : Json(nullptr);
        object["found"] = "concentrations";
        out += "{\"input\":";
        put_json_string(item, out);
        const std::string rest = object.dump(-1, ' ', true);
        out += ',';
        out.append(rest, 1, std::string::npos);
        out += '\n';
        return;
      }
      const SolutionView v = view(*options, *weights, item);
      // A dilution weighs nothing.
      put_record_line(item, v.dilution ? nullptr : weights.get(), v.record(), out);
    };
    return command;
  };
}

}  // namespace cli
