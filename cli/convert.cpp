// stoich convert: an amount of a species as grams, moles and particles, and
// as a gas's volume at a state, each to the figures given.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <stoichiometry/amount.h>
#include <stoichiometry/error.h>
#include <stoichiometry/formula.h>
#include <stoichiometry/number_text.h>
#include <stoichiometry/report.h>

#include "driver.h"
#include "render.h"
#include "weights_option.h"

namespace cli {

namespace {

struct Options {
  std::string gas_state;
  bool steps = false;
};

struct Converted {
  stoich::Amount amount;
  double molar_mass = 0.0;
  double moles = 0.0;
  double grams = 0.0;
  double particles = 0.0;
  std::optional<stoich::GasState> state;
  std::optional<double> litres;
};

Converted convert(const Options& o, const WeightsChoice& w, const std::string& item) {
  Converted c;
  c.amount = stoich::read_amount(item, w.table());
  if (c.amount.unit == stoich::Unit::solution) {
    throw stoich::input_error(stoich::errc::syntax,
                              "a solution: stoich solution answers for it; write a mass, moles, "
                              "particles or a gas volume",
                              {std::nullopt, {}, {}});
  }
  c.molar_mass = stoich::molar_mass(stoich::read_species(c.amount.formula, w.table()), w.table());
  c.moles = stoich::moles_of(c.amount, c.molar_mass);
  c.grams = c.moles * c.molar_mass;
  c.particles = c.moles * stoich::kAvogadro;
  if (!o.gas_state.empty()) {
    c.state = stoich::read_gas_state(o.gas_state);
  } else if (c.amount.unit == stoich::Unit::gas) {
    c.state = c.amount.gas;
  }
  if (c.state) c.litres = stoich::gas_litres(c.moles, *c.state);
  return c;
}

void put_text(const Options& o, const WeightsChoice& w, bool unicode, const std::string& item,
              std::string& out) {
  const Converted c = convert(o, w, item);
  const int figures = c.amount.sig_figs;
  // With --unicode an exponent as printed books write it: 1.51 × 10^24.
  const auto shown = [&](double x) {
    const std::string text = stoich::significant(x, figures);
    return unicode ? stoich::times_ten(text) : text;
  };
  const std::string molar = stoich::fixed(c.molar_mass, 3) + " g/mol";
  out += notation_text(c.amount.formula, unicode) + ": " + molar + "\n";
  out += "mass: " + shown(c.grams) + " g";
  if (o.steps) out += " (" + shown(c.moles) + " mol x " + molar + ")";
  out += "\nmoles: " + shown(c.moles) + " mol\n";
  out += "particles: " + shown(c.particles);
  if (o.steps) out += " (" + shown(c.moles) + " mol x 6.02214076e23 /mol)";
  out += "\n";
  if (c.litres) {
    out += "volume: " + shown(*c.litres) + " L at " + c.state->written;
    if (o.steps) out += " (V = nRT / p)";
    out += "\n";
  }
}

Json json(const Options& o, const WeightsChoice& w, const std::string& item) {
  const Converted c = convert(o, w, item);
  Json object = Json::object();
  put_weights(w, object);
  object["formula"] = c.amount.formula;
  object["molar_mass"] = c.molar_mass;
  object["grams"] = c.grams;
  object["moles"] = c.moles;
  object["particles"] = c.particles;
  object["litres"] = c.litres ? Json(*c.litres) : Json(nullptr);
  object["sig_figs"] = c.amount.sig_figs;
  return object;
}

}  // namespace

void add_convert(Registry& registry) {
  Subcommand& sub = registry.add(
      "convert", "An amount as grams, moles, particles and a gas volume", "AMOUNT",
      "an amount of a species: a mass, moles, a count of particles (3.01e23molecules, atoms, "
      "ions, formula units) or a gas volume at a state, such as H2O=2.50mol",
      "  stoich convert H2O=2.50mol\n"
      "  stoich convert 'CO2=3.01e23 molecules'\n"
      "  stoich convert --gas-state STP N2=14.0g",
      Operands::each);
  sub.usage = "FORMULA=AMOUNT...";
  const auto weights = add_weights_option(sub.options);
  auto options = std::make_shared<Options>();
  sub.options.text("--gas-state", options->gas_state,
                   "the state of a gas (STP, SATP or 25C,1atm): gives its volume");
  sub.options.flag("--steps", options->steps, "show each conversion factor");
  sub.make = [&sub, weights, options] {
    if (!options->gas_state.empty()) {
      try {
        stoich::read_gas_state(options->gas_state);
      } catch (const stoich::input_error& e) {
        throw UsageError("--gas-state " + options->gas_state + ": " + e.reason());
      }
    }
    Command command;
    command.text = [weights, options, unicode = sub.unicode](const std::string& item,
                                                             std::string& out) {
      put_text(*options, *weights, unicode, item, out);
    };
    command.json = [weights, options](const std::string& item) {
      return json(*options, *weights, item);
    };
    return command;
  };
}

}  // namespace cli
