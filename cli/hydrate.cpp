// stoich hydrate: x in SALT.xH2O from the masses before and after heating,
// and the percent water of a hydrate as written.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <stoichiometry/amount.h>
#include <stoichiometry/empirical.h>
#include <stoichiometry/error.h>
#include <stoichiometry/notation.h>
#include <stoichiometry/number_text.h>
#include <stoichiometry/report.h>

#include "driver.h"
#include "render.h"
#include "weights_option.h"

namespace cli {

namespace {

struct Options {
  bool steps = false;
};

constexpr const char* kUsage =
    "write the salt and its masses before and after heating, as CuSO4 2.50g 1.60g, or a hydrate "
    "alone, as CuSO4.5H2O";

using stoich::report::Word;

[[noreturn]] void refuse_at(const Word& w, const stoich::input_error& e) {
  if (!e.offset()) throw e;
  throw stoich::input_error(
      e.code(), e.reason(),
      {w.place + stoich::characters(w.text.substr(0, *e.offset())), e.names(), {}});
}

stoich::Measure mass_at(const Word& w) {
  stoich::Measure m;
  try {
    m = stoich::read_measure(w.text);
  } catch (const stoich::input_error& e) {
    refuse_at(w, e);
  }
  if (m.quantity != stoich::Quantity::mass) {
    throw stoich::input_error(stoich::errc::syntax, std::string("a mass: ") + kUsage,
                              {w.place, {}, {}});
  }
  return m;
}

// Both the answer from heating and the answer for a hydrate as written.
struct Answer {
  bool heated = false;
  std::string salt;
  stoich::Measure before, after;
  std::string before_text, after_text;
  stoich::Hydrate h;
  stoich::HydrateWater given;
};

Answer answer(const WeightsChoice& w, const std::string& item) {
  const std::vector<Word> words = stoich::report::quantity_words(item, false);
  Answer a;
  if (words.size() == 1) {
    try {
      a.given = stoich::hydrate_water(words[0].text, w.table());
    } catch (const stoich::input_error& e) {
      refuse_at(words[0], e);
    }
    return a;
  }
  if (words.size() != 3) {
    throw stoich::input_error(stoich::errc::syntax, kUsage, {stoich::characters(item), {}, {}});
  }
  a.heated = true;
  a.salt = std::string(words[0].text);
  a.before = mass_at(words[1]);
  a.after = mass_at(words[2]);
  a.before_text = std::string(words[1].text);
  a.after_text = std::string(words[2].text);
  try {
    a.h = stoich::hydrate_from_heating(a.salt, a.before.value, a.after.value, w.table());
  } catch (const stoich::input_error& e) {
    refuse_at(words[0], e);
  }
  return a;
}

std::string hydrate_text(const std::string& salt, std::uint64_t x, bool unicode) {
  return notation_text(salt + "." + (x == 1 ? "" : std::to_string(x)) + "H2O", unicode);
}

void put_text(const Options& o, const WeightsChoice& w, bool unicode, const std::string& item,
              std::string& out) {
  const Answer a = answer(w, item);
  if (!a.heated) {
    const stoich::HydrateWater& g = a.given;
    out += hydrate_text(g.salt, g.x, unicode) + ": " + stoich::fixed(g.molar_mass, 3) + " g/mol\n";
    out += "water: ";
    if (o.steps) {
      out += std::to_string(g.x) + " x " + stoich::fixed(g.water_molar_mass, 3) + " / " +
             stoich::fixed(g.molar_mass, 3) + " = ";
    }
    out += stoich::fixed(g.percent_water, 2) + " %\n";
    return;
  }
  const stoich::Hydrate& h = a.h;
  // A difference is known to the coarser place of the two masses.
  const int decimals = std::clamp(std::min(a.before.decimals, a.after.decimals), 0, 17);
  const std::string water = stoich::fixed(h.water_grams, decimals) + " g";
  if (o.steps) {
    out += "water lost: " + a.before_text + " - " + a.after_text + " = " + water + "\n";
    out += "H2O: " + water + " / " + stoich::fixed(h.water_molar_mass, 3) +
           " g/mol = " + stoich::significant(h.water_moles, 4) + " mol\n";
    out += notation_text(a.salt, unicode) + ": " + a.after_text + " / " +
           stoich::fixed(h.salt_molar_mass, 3) +
           " g/mol = " + stoich::significant(h.salt_moles, 4) + " mol\n";
    out += "x: " + stoich::significant(h.water_moles, 4) + " / " +
           stoich::significant(h.salt_moles, 4) + " = " + stoich::fixed(h.ratio, 2) + "\n";
  }
  out += "x = " + std::to_string(h.x) + " (" + stoich::fixed(h.ratio, 2) + ")\n";
  out += "hydrate: " + hydrate_text(a.salt, h.x, unicode) + "\n";
  out += "water: " + stoich::significant(h.percent_water, std::max(a.before.sig_figs, 1)) + " %\n";
}

Json json(const WeightsChoice& w, const std::string& item) {
  const Answer a = answer(w, item);
  Json object = Json::object();
  put_weights(w, object);
  if (!a.heated) {
    object["salt"] = a.given.salt;
    object["x"] = a.given.x;
    object["hydrate"] = hydrate_text(a.given.salt, a.given.x, false);
    object["molar_mass"] = a.given.molar_mass;
    object["percent_water"] = a.given.percent_water;
    return object;
  }
  object["salt"] = a.salt;
  object["before"] = a.before.value;
  object["after"] = a.after.value;
  object["water_grams"] = a.h.water_grams;
  object["water_moles"] = a.h.water_moles;
  object["salt_moles"] = a.h.salt_moles;
  object["ratio"] = a.h.ratio;
  object["x"] = a.h.x;
  object["hydrate"] = hydrate_text(a.salt, a.h.x, false);
  object["percent_water"] = a.h.percent_water;
  return object;
}

}  // namespace

void add_hydrate(Registry& registry) {
  Subcommand& sub = registry.add(
      "hydrate", "Hydrates: x in SALT.xH2O from heating, and the percent water", "PART",
      "a salt and its masses before and after heating (CuSO4 2.50g 1.60g), or a hydrate "
      "(CuSO4.5H2O); the operands are joined, with blanks, into one item",
      "  stoich hydrate CuSO4 2.50g 1.60g\n"
      "  stoich hydrate --steps CuSO4 2.50g 1.60g\n"
      "  stoich hydrate CuSO4.5H2O",
      Operands::joined);
  sub.usage = "SALT BEFORE AFTER | HYDRATE";
  const auto weights = add_weights_option(sub.options);
  auto options = std::make_shared<Options>();
  sub.options.flag("--steps", options->steps, "show the working: the water lost, the moles, x");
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
