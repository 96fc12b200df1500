// stoich gas: an ideal gas, pV = nRT, the fourth of pressure, volume,
// amount (or a mass of a named gas) and temperature from the other three; a
// gas's density from its formula, and a molar mass from a density.
#include <algorithm>
#include <cstddef>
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

#include "driver.h"
#include "render.h"
#include "weights_option.h"

namespace cli {

namespace {

struct Options {
  std::string density;  // "1.96g/L"; empty: none
  bool steps = false;
};

constexpr const char* kUsage =
    "write three of a pressure, a volume, an amount (moles, or a mass and the gas's formula) and "
    "a temperature, as 1.00atm 22.4L 273K, or a formula with a temperature and a pressure for "
    "its density";

using stoich::Quantity;
using stoich::report::Word;

[[noreturn]] void refuse(std::string what, std::optional<std::size_t> at) {
  throw stoich::input_error(stoich::errc::syntax, std::move(what), {at, {}, {}});
}

struct Given {
  std::optional<stoich::Measure> p, v, n, m, t;
  std::string formula;
  int figures = 0;  // the least of the values given
};

Given read_item(const std::string& item, stoich::WeightTable weights) {
  Given g;
  for (const Word& w : stoich::report::quantity_words(item, false)) {
    if (w.text[0] < '0' || w.text[0] > '9') {
      if (w.text[0] == '-') {
        // Only a temperature in C may be below 0: the reader says so.
      } else {
        if (!g.formula.empty()) refuse("two formulas: " + std::string(kUsage), w.place);
        try {
          stoich::read_species(w.text, weights);
        } catch (const stoich::input_error& e) {
          if (!e.offset()) throw;
          throw stoich::input_error(e.code(), e.reason(), {w.place + *e.offset(), e.names(), {}});
        }
        g.formula = std::string(w.text);
        continue;
      }
    }
    stoich::Measure m;
    try {
      m = stoich::read_measure(w.text);
    } catch (const stoich::input_error& e) {
      if (!e.offset()) throw;
      throw stoich::input_error(
          e.code(), e.reason(),
          {w.place + stoich::characters(w.text.substr(0, *e.offset())), e.names(), {}});
    }
    std::optional<stoich::Measure>* slot = nullptr;
    switch (m.quantity) {
      case Quantity::pressure:
        slot = &g.p;
        break;
      case Quantity::volume:
        slot = &g.v;
        break;
      case Quantity::moles:
        slot = &g.n;
        break;
      case Quantity::mass:
        slot = &g.m;
        break;
      case Quantity::temperature:
        slot = &g.t;
        break;
      default:
        refuse("not a pressure, volume, amount or temperature: " + std::string(kUsage), w.place);
    }
    if (*slot || (slot == &g.n && g.m) || (slot == &g.m && g.n)) {
      refuse("given twice: " + std::string(kUsage), w.place);
    }
    if (slot == &g.v && !(m.value > 0.0)) {
      throw stoich::input_error(stoich::errc::bad_value, "a volume of 0", {w.place, {}, {}});
    }
    g.figures = g.figures == 0 ? m.sig_figs : std::min(g.figures, m.sig_figs);
    *slot = m;
  }
  return g;
}

struct Solved {
  double pascals = 0.0, litres = 0.0, moles = 0.0, kelvin = 0.0;
  std::optional<double> molar_mass, grams, density;  // g/mol, g, g/L
  std::string found;  // "pressure", "volume", "moles", "temperature", "density", "molar_mass"
  int figures = 0;
};

Solved solve(const Options& o, const WeightsChoice& w, const std::string& item) {
  const Given g = read_item(item, w.table());
  Solved s;
  s.figures = g.figures;
  if (!g.formula.empty()) {
    s.molar_mass = stoich::molar_mass(stoich::read_species(g.formula, w.table()), w.table());
  }
  if (g.m && !s.molar_mass) refuse("a mass needs the gas's formula: " + std::string(kUsage), 0);
  const double r = stoich::kGasConstant;
  // Litres to cubic metres and back: pV with V in m^3.
  if (!o.density.empty() || (s.molar_mass && !g.v && !g.n && !g.m)) {
    if (!g.p || !g.t || g.v || g.n || g.m) {
      refuse("a density with a temperature and a pressure alone: " + std::string(kUsage), 0);
    }
    s.pascals = g.p->value;
    s.kelvin = g.t->value;
    if (!o.density.empty()) {
      // d = pM / RT, so M = dRT / p; a density in g/L is 1000 g/m^3.
      const std::string& d = o.density;
      const stoich::Measure grams = stoich::read_measure(d.substr(0, d.size() - 2));
      s.density = grams.value;
      s.molar_mass = grams.value * 1000.0 * r * s.kelvin / s.pascals;
      s.figures = std::min(s.figures, grams.sig_figs);
      s.found = "molar_mass";
    } else {
      s.density = s.pascals * *s.molar_mass / (r * s.kelvin) / 1000.0;
      s.found = "density";
    }
    return s;
  }
  const bool has_n = g.n || g.m;
  const int count = (g.p ? 1 : 0) + (g.v ? 1 : 0) + (has_n ? 1 : 0) + (g.t ? 1 : 0);
  if (count != 3) refuse(kUsage, stoich::characters(item));
  if (g.n) s.moles = g.n->value;
  if (g.m) {
    s.grams = g.m->value;
    s.moles = g.m->value / *s.molar_mass;
  }
  if (g.p) s.pascals = g.p->value;
  if (g.v) s.litres = g.v->value;
  if (g.t) s.kelvin = g.t->value;
  if (!g.p) {
    s.pascals = s.moles * r * s.kelvin / (s.litres / 1000.0);
    s.found = "pressure";
  } else if (!g.v) {
    s.litres = s.moles * r * s.kelvin / s.pascals * 1000.0;
    s.found = "volume";
  } else if (!has_n) {
    s.moles = s.pascals * (s.litres / 1000.0) / (r * s.kelvin);
    if (s.molar_mass) s.grams = s.moles * *s.molar_mass;
    s.found = "moles";
  } else {
    if (!(s.moles > 0.0)) {
      throw stoich::input_error(stoich::errc::bad_value, "no gas: an amount of 0", {});
    }
    s.kelvin = s.pascals * (s.litres / 1000.0) / (s.moles * r);
    s.found = "temperature";
  }
  return s;
}

void put_text(const Options& o, const WeightsChoice& w, bool unicode, const std::string& item,
              std::string& out) {
  const Solved s = solve(o, w, item);
  const auto shown = [&](double x) {
    const std::string text = stoich::significant(x, std::max(s.figures, 1));
    return unicode ? stoich::times_ten(text) : text;
  };
  if (s.found == "density" || s.found == "molar_mass") {
    if (o.steps) out += s.found == "density" ? "d = pM / RT\n" : "M = dRT / p\n";
    out += "density: " + shown(*s.density) + " g/L\n";
    out += "molar mass: " + shown(*s.molar_mass) + " g/mol\n";
    return;
  }
  if (o.steps) {
    const char* formula = s.found == "pressure" ? "p = nRT / V"
                          : s.found == "volume" ? "V = nRT / p"
                          : s.found == "moles"  ? "n = pV / RT"
                                                : "T = pV / nR";
    out += std::string(formula) + ", R = 8.31446261815324 J/(mol K)\n";
  }
  out += "pressure: " + shown(s.pascals / 1000.0) + " kPa (" +
         shown(s.pascals / stoich::kPascalsPerAtm) + " atm)\n";
  out += "volume: " + shown(s.litres) + " L\n";
  out += "moles: " + shown(s.moles) + " mol\n";
  if (s.grams) out += "mass: " + shown(*s.grams) + " g\n";
  out += "temperature: " + shown(s.kelvin) + " K\n";
}

Json json(const Options& o, const WeightsChoice& w, const std::string& item) {
  const Solved s = solve(o, w, item);
  Json object = Json::object();
  put_weights(w, object);
  object["found"] = s.found;
  object["pascals"] = s.pascals;
  if (s.found != "density" && s.found != "molar_mass") {
    object["litres"] = s.litres;
    object["moles"] = s.moles;
  }
  object["kelvin"] = s.kelvin;
  object["molar_mass"] = s.molar_mass ? Json(*s.molar_mass) : Json(nullptr);
  object["grams"] = s.grams ? Json(*s.grams) : Json(nullptr);
  object["density"] = s.density ? Json(*s.density) : Json(nullptr);
  object["sig_figs"] = s.figures;
  return object;
}

}  // namespace

void add_gas(Registry& registry) {
  Subcommand& sub = registry.add(
      "gas", "An ideal gas: pressure, volume, amount or temperature from the other three", "PART",
      "three of a pressure (Pa, kPa, bar, atm, mmHg, torr), a volume, an amount (mol, or a mass "
      "with the gas's formula) and a temperature (K, C); or a formula, a temperature and a "
      "pressure for the gas's density; the operands are joined, with blanks, into one item",
      "  stoich gas 1.00atm 22.4L 273K\n"
      "  stoich gas O2 8.00g 25.0C 1.00atm\n"
      "  stoich gas --density 1.96g/L 273.15K 1.000atm",
      Operands::joined);
  sub.usage = "QUANTITY QUANTITY QUANTITY [FORMULA]";
  const auto weights = add_weights_option(sub.options);
  auto options = std::make_shared<Options>();
  sub.options.text("--density", options->density,
                   "a gas's density in g/L (1.96g/L): with a temperature and a pressure, its "
                   "molar mass");
  sub.options.flag("--steps", options->steps, "show the formula used");
  sub.make = [&sub, weights, options] {
    const std::string& d = options->density;
    if (!d.empty()) {
      const bool per_litre = d.size() > 2 && d.compare(d.size() - 2, 2, "/L") == 0;
      bool mass = false;
      try {
        mass =
            per_litre && stoich::read_measure(d.substr(0, d.size() - 2)).quantity == Quantity::mass;
      } catch (const stoich::input_error&) {
      }
      if (!mass) throw UsageError("--density " + d + ": write grams per litre, as 1.96g/L");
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
