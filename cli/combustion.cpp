// stoich combustion: the empirical formula of a sample from the masses of
// what burning it gave, each element found in its product, oxygen by
// difference.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <stoichiometry/amount.h>
#include <stoichiometry/composition.h>
#include <stoichiometry/empirical.h>
#include <stoichiometry/error.h>
#include <stoichiometry/notation.h>
#include <stoichiometry/number_text.h>
#include <stoichiometry/report.h>

#include "driver.h"
#include "render.h"
#include "table.h"
#include "weights_option.h"

namespace cli {

namespace {

struct Options {
  bool no_oxygen = false;
  double molar_mass = 0.0;  // 0: none given
  bool steps = false;
};

constexpr const char* kUsage =
    "write the sample's mass, then each product's, as 0.500g CO2=1.500g H2O=0.409g";

// A fault of a word, counted in characters of the item.
[[noreturn]] void refuse_at(const stoich::report::Word& w, const stoich::input_error& e) {
  if (!e.offset()) throw e;
  throw stoich::input_error(
      e.code(), e.reason(),
      {w.place + stoich::characters(w.text.substr(0, *e.offset())), e.names(), {}});
}

struct Asked {
  double sample = 0.0;
  int sample_decimals = 0;
  std::string sample_text;
  std::vector<stoich::CombustionProduct> products;
  std::vector<std::string> written;  // each product's mass as written
};

Asked read_item(const std::string& item, stoich::WeightTable weights) {
  const std::vector<stoich::report::Word> words = stoich::report::quantity_words(item, false);
  if (words.size() < 2) {
    throw stoich::input_error(stoich::errc::syntax, kUsage, {stoich::characters(item), {}, {}});
  }
  Asked a;
  stoich::Measure sample;
  try {
    sample = stoich::read_measure(words[0].text);
  } catch (const stoich::input_error& e) {
    refuse_at(words[0], e);
  }
  if (sample.quantity != stoich::Quantity::mass) {
    throw stoich::input_error(stoich::errc::syntax,
                              "the sample's mass first: " + std::string(kUsage),
                              {words[0].place, {}, {}});
  }
  a.sample = sample.value;
  a.sample_decimals = sample.decimals;
  a.sample_text = std::string(words[0].text);
  for (std::size_t k = 1; k < words.size(); ++k) {
    stoich::Amount amount;
    try {
      amount = stoich::read_amount(words[k].text, weights);
    } catch (const stoich::input_error& e) {
      refuse_at(words[k], e);
    }
    if (amount.unit != stoich::Unit::grams) {
      throw stoich::input_error(stoich::errc::syntax,
                                "a product's mass in grams: " + std::string(kUsage),
                                {words[k].place, {}, {}});
    }
    a.products.push_back({amount.formula, amount.value, amount.decimals});
    const std::size_t equals = words[k].text.find('=');
    a.written.emplace_back(words[k].text.substr(equals + 1));
  }
  return a;
}

struct Answer {
  Asked asked;
  stoich::Combustion found;
  stoich::EmpiricalResult formula;
};

Answer answer(const Options& o, const WeightsChoice& w, const std::string& item) {
  Answer out;
  out.asked = read_item(item, w.table());
  out.found = stoich::combustion(out.asked.sample, out.asked.sample_decimals, out.asked.products,
                                 !o.no_oxygen, w.table());
  stoich::EmpiricalOptions options;
  options.weights = w.table();
  if (o.molar_mass > 0.0) options.molar_mass = o.molar_mass;
  out.formula = stoich::empirical(out.found.shares, options);
  return out;
}

// Grams to four significant figures, enough to show the working.
std::string grams(double g) { return stoich::significant(g, 4) + " g"; }

void put_text(const Options& o, const WeightsChoice& w, bool unicode, const std::string& item,
              std::string& out) {
  const Answer a = answer(o, w, item);
  for (std::size_t k = 0; k < a.found.elements.size(); ++k) {
    const stoich::CombustionElement& e = a.found.elements[k];
    out += e.symbol + ": " + a.asked.written[k] + " " + notation_text(e.product, unicode);
    if (o.steps) {
      out += " x " + stoich::fixed(e.element_mass, 3) + " / " + stoich::fixed(e.product_mass, 3);
    }
    out += " = " + grams(e.grams) + "\n";
  }
  if (a.found.oxygen) {
    out += "O: " + a.asked.sample_text;
    if (o.steps) {
      for (const stoich::CombustionElement& e : a.found.elements) out += " - " + grams(e.grams);
    } else {
      out += " less the elements found";
    }
    out += " = " + grams(*a.found.oxygen) + "\n";
  } else if (!a.found.no_oxygen.empty()) {
    out += a.found.no_oxygen + "\n";
  }
  if (o.steps) {
    Table table;
    table.row({"element", "grams", "moles", "ratio", "x " + std::to_string(a.formula.multiplier),
               "count"});
    for (const stoich::EmpiricalStep& s : a.formula.steps) {
      table.row({s.symbol, stoich::significant(s.share, 4), stoich::significant(s.moles, 4),
                 stoich::fixed(s.ratio, 3), stoich::fixed(s.scaled, 3), std::to_string(s.count)});
    }
    table.put(out);
  }
  out += "empirical: " + notation_text(a.formula.formula, unicode) + "\n";
  if (a.formula.molecular) {
    out += "molecular: " + notation_text(a.formula.molecular->formula, unicode) + "\n";
  }
}

Json json(const Options& o, const WeightsChoice& w, const std::string& item) {
  const Answer a = answer(o, w, item);
  Json object = Json::object();
  put_weights(w, object);
  object["sample"] = a.asked.sample;
  Json elements = Json::array();
  for (const stoich::CombustionElement& e : a.found.elements) {
    elements.push_back({{"symbol", e.symbol},
                        {"product", e.product},
                        {"product_grams", e.product_grams},
                        {"element_mass", e.element_mass},
                        {"product_mass", e.product_mass},
                        {"grams", e.grams}});
  }
  object["elements"] = std::move(elements);
  object["oxygen"] = a.found.oxygen ? Json(*a.found.oxygen) : Json(nullptr);
  object["empirical"] = a.formula.formula;
  object["multiplier"] = a.formula.multiplier;
  if (a.formula.molecular) object["molecular"] = a.formula.molecular->formula;
  Json steps = Json::array();
  for (const stoich::EmpiricalStep& s : a.formula.steps) {
    steps.push_back({{"symbol", s.symbol},
                     {"grams", s.share},
                     {"moles", s.moles},
                     {"ratio", s.ratio},
                     {"scaled", s.scaled},
                     {"count", s.count}});
  }
  object["steps"] = std::move(steps);
  return object;
}

// A malformed mass among the operands is a usage error, as in stoich yield.
void check_masses(const Subcommand& sub) {
  if (sub.args.size() == 1 && sub.args[0] == "-") return;
  std::string joined;
  for (const std::string& arg : sub.args) joined += (joined.empty() ? "" : " ") + arg;
  for (const stoich::report::Word& word : stoich::report::quantity_words(joined, false)) {
    const std::size_t equals = word.text.find('=');
    try {
      stoich::read_measure(word.text, equals == std::string_view::npos ? 0 : equals + 1);
    } catch (const stoich::input_error& e) {
      if (e.code() != stoich::errc::syntax) continue;  // a value out of range: bad input
      throw UsageError("not a mass: \"" + std::string(word.text) + "\": " + e.reason());
    }
  }
}

}  // namespace

void add_combustion(Registry& registry) {
  Subcommand& sub = registry.add(
      "combustion", "Empirical formula from a combustion analysis", "PART",
      "the sample's mass, then the mass of each product (CO2, H2O, N2, SO2, HCl, ...), such as "
      "0.500g CO2=1.500g H2O=0.409g; the operands are joined, with blanks, into one item",
      "  stoich combustion 0.500g CO2=1.500g H2O=0.409g\n"
      "  stoich combustion --steps --molar-mass 88.1 0.2000g CO2=0.3996g H2O=0.1636g\n"
      "  stoich combustion --no-oxygen 0.250g CO2=0.784g H2O=0.321g",
      Operands::joined);
  sub.usage = "SAMPLE PRODUCT=MASS...";
  const auto weights = add_weights_option(sub.options);
  auto options = std::make_shared<Options>();
  sub.options.flag("--no-oxygen", options->no_oxygen,
                   "the sample holds no oxygen: nothing is found by difference");
  sub.options.number("--molar-mass", options->molar_mass,
                     "measured molar mass in g/mol: gives the molecular formula too",
                     Bounds{0.0, std::nullopt});
  sub.options.flag("--steps", options->steps,
                   "show the working: each element's share of its product, the moles and ratios");
  sub.make = [&sub, weights, options] {
    check_masses(sub);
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
