// stoich titration: the unknown of a titration (a molarity, a volume or a
// mass) from the known titrant and the ratio of the balanced equation.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <stoichiometry/amount.h>
#include <stoichiometry/equation.h>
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

struct Options {
  bool steps = false;
};

constexpr const char* kUsage =
    "write the equation, the known amount and the unknown, as 'HCl + NaOH -> NaCl + H2O' "
    "NaOH=25.00mL@0.1000M HCl=31.25mL@?";

using stoich::report::Word;

[[noreturn]] void refuse_at(std::size_t place, const stoich::input_error& e) {
  if (!e.offset()) throw e;
  throw stoich::input_error(e.code(), e.reason(), {place + *e.offset(), e.names(), {}});
}

struct Solved {
  std::string equation;
  stoich::Amount known;
  stoich::Titrant unknown;
  std::int64_t known_coefficient = 0, unknown_coefficient = 0;
  double known_moles = 0.0, unknown_moles = 0.0, unknown_molar_mass = 0.0;
  double answer = 0.0;  // mol/L, L or g
  int figures = 0;
};

// The coefficient of the term whose species is `formula`'s.
std::int64_t coefficient_of(const stoich::Equation& e, const std::vector<std::int64_t>& c,
                            const std::string& formula, stoich::WeightTable weights,
                            std::size_t place) {
  const stoich::Species s = stoich::read_species(formula, weights);
  for (std::size_t k = 0; k < e.terms.size(); ++k) {
    if (e.terms[k].species.counts == s.counts && e.terms[k].species.charge == s.charge) return c[k];
  }
  throw stoich::input_error(stoich::errc::syntax, formula + " is not in the equation",
                            {place, {}, {}});
}

Solved solve(const WeightsChoice& w, const std::string& item) {
  const std::vector<Word> words = stoich::report::quantity_words(item, true);
  if (words.size() < 3) {
    throw stoich::input_error(stoich::errc::syntax, kUsage, {stoich::characters(item), {}, {}});
  }
  const Word& known = words[words.size() - 2];
  const Word& unknown = words.back();
  Solved s;
  const stoich::WeightTable table = w.table();
  s.equation = item.substr(0, words[words.size() - 3].offset + words[words.size() - 3].text.size());
  stoich::Equation equation;
  try {
    equation = stoich::read_equation(s.equation, table);
  } catch (const stoich::input_error& e) {
    refuse_at(0, e);
  }
  const stoich::Balanced balanced = stoich::balance(equation);
  s.equation = balanced.text;
  try {
    s.known = stoich::read_amount(known.text, table);
  } catch (const stoich::input_error& e) {
    refuse_at(known.place, e);
  }
  try {
    s.unknown = stoich::read_titrant(unknown.text, table);
  } catch (const stoich::input_error& e) {
    refuse_at(unknown.place, e);
  }
  s.known_coefficient =
      coefficient_of(equation, balanced.coefficients, s.known.formula, table, known.place);
  s.unknown_coefficient =
      coefficient_of(equation, balanced.coefficients, s.unknown.formula, table, unknown.place);
  const double known_mass = stoich::molar_mass(stoich::read_species(s.known.formula, table), table);
  s.unknown_molar_mass = stoich::molar_mass(stoich::read_species(s.unknown.formula, table), table);
  s.known_moles = stoich::moles_of(s.known, known_mass);
  s.unknown_moles = s.known_moles * static_cast<double>(s.unknown_coefficient) /
                    static_cast<double>(s.known_coefficient);
  s.figures = s.known.sig_figs;
  switch (s.unknown.unknown) {
    case stoich::Titrant::Unknown::molarity:
      s.answer = s.unknown_moles / s.unknown.given.value;
      s.figures = std::min(s.figures, s.unknown.given.sig_figs);
      break;
    case stoich::Titrant::Unknown::volume:
      s.answer = s.unknown_moles / s.unknown.given.value;
      s.figures = std::min(s.figures, s.unknown.given.sig_figs);
      break;
    case stoich::Titrant::Unknown::mass:
      s.answer = s.unknown_moles * s.unknown_molar_mass;
      break;
  }
  return s;
}

void put_text(const Options& o, const WeightsChoice& w, bool unicode, const std::string& item,
              std::string& out) {
  const Solved s = solve(w, item);
  const auto shown = [&](double x) {
    const std::string text = stoich::significant(x, std::max(s.figures, 1));
    return unicode ? stoich::times_ten(text) : text;
  };
  const std::string known = notation_text(s.known.formula, unicode);
  const std::string unknown = notation_text(s.unknown.formula, unicode);
  out += notation_text(s.equation, unicode) + "\n";
  if (o.steps) {
    out += known + ": " + shown(s.known_moles) + " mol\n";
    out += unknown + ": " + shown(s.known_moles) + " mol x " +
           std::to_string(s.unknown_coefficient) + "/" + std::to_string(s.known_coefficient) +
           " = " + shown(s.unknown_moles) + " mol\n";
  }
  switch (s.unknown.unknown) {
    case stoich::Titrant::Unknown::molarity:
      out += "molarity of " + unknown + ": ";
      if (o.steps) {
        out += shown(s.unknown_moles) + " mol / " + shown(s.unknown.given.value) + " L = ";
      }
      out += shown(s.answer) + " M\n";
      break;
    case stoich::Titrant::Unknown::volume: {
      const stoich::UnitScale scale = *stoich::unit_scale(s.unknown.unit);
      out += "volume of " + unknown + ": ";
      if (o.steps) {
        out += shown(s.unknown_moles) + " mol / " + shown(s.unknown.given.value) + " M = ";
      }
      out += shown(stoich::in_unit(s.answer, scale)) + " " + s.unknown.unit + "\n";
      break;
    }
    case stoich::Titrant::Unknown::mass: {
      const stoich::UnitScale scale = *stoich::unit_scale(s.unknown.unit);
      out += "mass of " + unknown + ": ";
      if (o.steps) {
        out += shown(s.unknown_moles) + " mol x " + stoich::fixed(s.unknown_molar_mass, 3) +
               " g/mol = ";
      }
      out += shown(stoich::in_unit(s.answer, scale)) + " " + s.unknown.unit + "\n";
      break;
    }
  }
}

Json json(const WeightsChoice& w, const std::string& item) {
  const Solved s = solve(w, item);
  Json object = Json::object();
  put_weights(w, object);
  object["equation"] = s.equation;
  object["known"] = s.known.formula;
  object["known_moles"] = s.known_moles;
  object["unknown"] = s.unknown.formula;
  object["unknown_moles"] = s.unknown_moles;
  const char* found = s.unknown.unknown == stoich::Titrant::Unknown::molarity ? "molarity"
                      : s.unknown.unknown == stoich::Titrant::Unknown::volume ? "litres"
                                                                              : "grams";
  object["found"] = found;
  object[found] = s.answer;
  object["sig_figs"] = s.figures;
  return object;
}

}  // namespace

void add_titration(Registry& registry) {
  Subcommand& sub = registry.add(
      "titration", "Titrations: the unknown molarity, volume or mass from the known titrant",
      "PART",
      "an equation, the known amount (NaOH=25.00mL@0.1000M) and the unknown with '?' for its "
      "molarity, volume or mass (HCl=31.25mL@?, HCl=?mL@0.1000M, KHP=?g); the operands are "
      "joined, with blanks, into one item",
      "  stoich titration 'HCl + NaOH -> NaCl + H2O' NaOH=25.00mL@0.1000M HCl=31.25mL@?\n"
      "  stoich titration 'H2SO4 + NaOH -> Na2SO4 + H2O' NaOH=20.0mL@0.100M H2SO4=?mL@0.0500M",
      Operands::joined);
  sub.usage = "EQUATION KNOWN UNKNOWN";
  const auto weights = add_weights_option(sub.options);
  auto options = std::make_shared<Options>();
  sub.options.flag("--steps", options->steps, "show the working: moles, the ratio, the answer");
  sub.make = [&sub, weights, options] {
    Command command;
    command.text = [weights, options, unicode = sub.unicode](const std::string& item,
                                                             std::string& out) {
      put_text(*options, *weights, unicode, item, out);
    };
    command.json = [weights](const std::string& item) { return json(*weights, item); };
    return command;
  };
}

}  // namespace cli
