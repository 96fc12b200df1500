// The calculator's routines for the page, through embind. Each call returns a
// plain object, {ok: true, ...} or {ok: false, message, position, ...}: no C++
// exception crosses into JavaScript, where it would arrive as a bare number
// and leak its memory on the way. Numbers come as the same text that stoich
// prints for them.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "candidates.h"
#include "composition.h"
#include "element.h"
#include "equation.h"
#include "formula.h"
#include "number_text.h"

namespace {

using emscripten::val;

// JavaScript indexes strings in UTF-16 code units; the library counts bytes
// of UTF-8. A character of four bytes takes two units.
std::size_t utf16_index(const std::string& text, std::size_t offset) {
  std::size_t index = 0;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) index += byte >= 0xF0 ? 2 : 1;
  }
  return index;
}

// "balance: MnO2 must have ..." without the routine's name, as stoich shows it.
std::string without_routine(const std::string& what) {
  std::size_t i = 0;
  while (i < what.size() && ((what[i] >= 'a' && what[i] <= 'z') || what[i] == '_')) ++i;
  if (i > 0 && what.compare(i, 2, ": ") == 0) return what.substr(i + 2);
  return what;
}

val strings(const std::vector<std::string>& items) {
  val out = val::array();
  for (const std::string& s : items) out.call<void>("push", s);
  return out;
}

// A failure of the routine reading `text`, the content of the field named
// `field`. A parse error gives stoich's message ("at position 6: ...") and the
// position of the fault in `text`, counted from 0 in UTF-16 units.
val failure(const std::exception& e, const std::string& field, const std::string& text) {
  val out = val::object();
  out.set("ok", false);
  out.set("field", field);
  out.set("position", val::null());
  if (const auto* parse = dynamic_cast<const stoich::parse_error*>(&e)) {
    out.set("message",
            "at position " + std::to_string(parse->offset() + 1) + ": " + parse->reason());
    out.set("position", utf16_index(text, parse->offset()));
  } else if (const auto* equation = dynamic_cast<const stoich::equation_error*>(&e)) {
    out.set("message", without_routine(e.what()));
    out.set("kind", std::string(equation->kind_name()));
    out.set("species", strings(equation->species()));
  } else {
    out.set("message", without_routine(e.what()));
  }
  return out;
}

val failure(const std::string& message, const std::string& field) {
  val out = val::object();
  out.set("ok", false);
  out.set("field", field);
  out.set("position", val::null());
  out.set("message", message);
  return out;
}

// Runs `body`, which fills a result, and turns every exception into a
// failure of `field`.
template <class Body>
val guarded(const std::string& field, const std::string& text, Body body) {
  try {
    val out = val::object();
    out.set("ok", true);
    body(out);
    return out;
  } catch (const std::exception& e) {
    return failure(e, field, text);
  } catch (...) {
    return failure("an unexpected internal error", field);
  }
}

// Formula panel: molar mass, Hill and empirical formulas, composition.
val formula(const std::string& text) {
  return guarded("formula", text, [&](val& out) {
    const stoich::Species species = stoich::read_species(text, "mass");
    out.set("hill", stoich::hill_formula(species));
    out.set("empirical", stoich::hill_formula(species, true));
    out.set("charge", static_cast<double>(species.charge));
    out.set("molarMass", stoich::fixed(stoich::molar_mass(species), 3));
    val elements = val::array();
    for (const stoich::ElementShare& e : stoich::mass_composition(species)) {
      val row = val::object();
      row.set("symbol", e.symbol);
      row.set("count", std::to_string(e.count));
      row.set("mass", stoich::fixed(e.mass, 3));
      row.set("percent", stoich::fixed(e.percent, 2));
      row.set("share", e.percent);
      elements.call<void>("push", row);
    }
    out.set("elements", elements);
  });
}

// A share as it was written: 40.0 stays "40.0".
std::string as_written(const stoich::Share& s) {
  return s.decimals >= 0 && s.decimals <= 20 ? stoich::fixed(s.value, s.decimals)
                                             : stoich::shortest(s.value);
}

// The other formulas that fit, as stoich empirical names them after the
// first: at most three, then how many more.
std::string others(const std::vector<stoich::Candidate>& candidates) {
  if (candidates.size() < 2) return "";
  constexpr std::size_t kShown = 3;
  std::string out;
  const std::size_t shown = std::min(candidates.size() - 1, kShown);
  for (std::size_t k = 1; k <= shown; ++k) {
    out += (k > 1 ? ", " : "") + candidates[k].formula + " (" +
           stoich::fixed(candidates[k].deviation, 3) + " points)";
  }
  if (candidates.size() - 1 > shown) {
    out += ", and " + std::to_string(candidates.size() - 1 - shown) + " more";
  }
  return out;
}

// The working of stoich empirical --steps with its default, back-checked
// rule: for each element in byte-wise order, the share as written, the atomic
// weight, (without a molar mass) the moles, the ratio to the scarcest element
// and that times the multiplier, then the count, the share the formula gives
// and the limit it had to keep to, in the unit of the data. `formula` is the
// first candidate; `scale` what the search multiplied the shares by, and
// `points` its one limit in percentage points, where it had one.
val checked_steps(std::vector<stoich::Share> shares, const std::string& formula, bool molecular,
                  std::uint64_t multiplier, double scale, std::optional<double> points) {
  std::sort(shares.begin(), shares.end(),
            [](const stoich::Share& a, const stoich::Share& b) { return a.symbol < b.symbol; });
  std::vector<double> moles;
  double lowest = 0.0;
  for (const stoich::Share& s : shares) {
    moles.push_back(s.value / Element::getWeight(s.symbol));
    if (moles.size() == 1 || moles.back() < lowest) lowest = moles.back();
  }
  const std::vector<stoich::ElementShare> composition = stoich::mass_composition(formula);
  val header = val::array();
  for (const char* name : {"element", "share", "weight"})
    header.call<void>("push", std::string(name));
  if (!molecular) {
    for (const std::string& name :
         {std::string("moles"), std::string("ratio"), "x " + std::to_string(multiplier)}) {
      header.call<void>("push", name);
    }
  }
  for (const char* name : {"count", "formula", "limit"})
    header.call<void>("push", std::string(name));
  val rows = val::array();
  for (std::size_t k = 0; k < shares.size(); ++k) {
    const stoich::Share& s = shares[k];
    const int decimals = std::clamp(s.decimals, 0, 20);
    val row = val::array();
    row.call<void>("push", s.symbol);
    row.call<void>("push", as_written(s));
    row.call<void>("push", stoich::shortest(Element::getWeight(s.symbol)));
    if (!molecular) {
      const double ratio = moles[k] / lowest;
      row.call<void>("push", stoich::fixed(moles[k], 4));
      row.call<void>("push", stoich::fixed(ratio, 3));
      row.call<void>("push", stoich::fixed(ratio * static_cast<double>(multiplier), 3));
    }
    for (const stoich::ElementShare& e : composition) {
      if (e.symbol != s.symbol) continue;
      const double limit = points ? *points / scale : stoich::precision_limit(s.value, s.decimals);
      row.call<void>("push", std::to_string(e.count));
      row.call<void>("push", stoich::fixed(e.percent / scale, decimals + 1));
      row.call<void>("push", stoich::fixed(limit, decimals + 1));
    }
    rows.call<void>("push", row);
  }
  val out = val::object();
  out.set("header", header);
  out.set("rows", rows);
  return out;
}

// The empirical formula by the back-checked rule, with its working.
void empirical_answer(const std::vector<stoich::Share>& shares, val& out) {
  const std::vector<stoich::Candidate> candidates = stoich::empirical_candidates(shares);
  const stoich::Candidate& best = candidates.front();
  double total = 0.0;
  for (const stoich::Share& s : shares) total = total + s.value;
  out.set("empirical", best.formula);
  out.set("others", others(candidates));
  out.set("steps",
          checked_steps(shares, best.formula, false, best.multiplier, 100.0 / total, std::nullopt));
}

// Composition panel: `shares` as stoich empirical takes them ("C=40.0
// H=6.71 O=53.28"), and an optional molar mass in g/mol. The same answer and
// working as stoich empirical --steps [--molar-mass M]; where the molar mass
// fits no formula, the answer without it, and the failure of the molar mass.
val composition(const std::string& shares_text, const std::string& molar_mass_text) {
  double molar_mass = 0.0;
  if (!molar_mass_text.empty()) {
    if (!stoich::well_formed_number(molar_mass_text)) {
      return failure("not a number: \"" + molar_mass_text + "\"", "molarMass");
    }
    molar_mass = std::strtod(molar_mass_text.c_str(), nullptr);
    if (!(molar_mass > 0.0) || !std::isfinite(molar_mass)) {
      return failure("the molar mass must be a positive finite number", "molarMass");
    }
  }
  std::vector<stoich::Share> shares;
  val result = guarded("shares", shares_text, [&](val& out) {
    shares = stoich::read_composition(shares_text, "empirical");
    out.set("molecular", val::null());
    out.set("dropped", 0);
    if (molar_mass == 0.0) empirical_answer(shares, out);
  });
  if (molar_mass == 0.0 || !result["ok"].as<bool>()) return result;
  val molecular = guarded("molarMass", molar_mass_text, [&](val& out) {
    const stoich::MolecularResult m = stoich::molecular_candidates(shares, molar_mass);
    const stoich::Candidate& best = m.candidates.front();
    out.set("empirical", stoich::hill_formula(stoich::read_species(best.formula), true));
    out.set("molecular", best.formula);
    out.set("others", others(m.candidates));
    out.set("dropped", static_cast<double>(m.dropped));
    out.set("steps", checked_steps(shares, best.formula, true, best.multiplier, m.scale,
                                   stoich::kMolecularLimit));
  });
  if (molecular["ok"].as<bool>()) return molecular;
  val without = guarded("shares", shares_text, [&](val& out) {
    out.set("molecular", val::null());
    out.set("dropped", 0);
    empirical_answer(shares, out);
  });
  if (without["ok"].as<bool>()) without.set("molecularError", molecular);
  return without["ok"].as<bool>() ? without : molecular;
}

// The amounts field, items separated by blanks ("C3H8=10g O2=20g"), each
// read by read_amount; a fault's offset is moved from the item to the field.
struct Amounts {
  std::vector<stoich::Amount> amounts;
  std::vector<std::size_t> offsets;  // of each item in the field
};

Amounts read_amounts(const std::string& text) {
  Amounts out;
  std::size_t start = 0;
  while (start < text.size()) {
    if (text[start] == ' ' || text[start] == '\t') {
      ++start;
      continue;
    }
    std::size_t end = text.find_first_of(" \t", start);
    if (end == std::string::npos) end = text.size();
    try {
      out.amounts.push_back(
          stoich::read_amount(std::string_view(text).substr(start, end - start), "yield"));
    } catch (const stoich::parse_error& e) {
      throw stoich::parse_error("yield", start + e.offset(), e.reason());
    }
    out.offsets.push_back(start);
    start = end;
  }
  return out;
}

// A row's role as stoich yield names it.
std::string role_of(const stoich::YieldRow& row, const stoich::Yield& y) {
  if (row.role == stoich::Role::product) return "product";
  if (!row.given) return "not given";
  for (const std::string& name : y.limiting) {
    if (name == row.formula) return "limiting";
  }
  return "excess";
}

val coefficient_rows(const stoich::Equation& equation, const stoich::Balanced& balanced) {
  val rows = val::array();
  for (std::size_t i = 0; i < equation.terms.size(); ++i) {
    const stoich::Term& t = equation.terms[i];
    val row = val::object();
    row.set("formula", t.text);
    row.set("state", t.state);
    row.set("side", std::string(t.side == stoich::Side::reactant ? "reactant" : "product"));
    row.set("coefficient", std::to_string(balanced.coefficients[i]));
    rows.call<void>("push", row);
  }
  return rows;
}

// Equation panel: balances the equation; with amounts of reactants ("C3H8=10g
// O2=0.5mol"), also the limiting reactant and the theoretical yields.
val equation(const std::string& equation_text, const std::string& amounts_text) {
  val result = guarded("equation", equation_text, [&](val& out) {
    const stoich::Equation eq = stoich::read_equation(equation_text, "balance");
    const stoich::Balanced balanced = stoich::balance(eq);
    out.set("equation", balanced.text);
    out.set("species", coefficient_rows(eq, balanced));
    out.set("yield", val::null());
  });
  if (!result["ok"].as<bool>()) return result;
  if (amounts_text.find_first_not_of(" \t") == std::string::npos) return result;

  Amounts amounts;
  const val read =
      guarded("amounts", amounts_text, [&](val&) { amounts = read_amounts(amounts_text); });
  if (!read["ok"].as<bool>()) {
    result.set("yieldError", read);
    return result;
  }
  // The same texts as stoich yield prints.
  const val yield = guarded("amounts", amounts_text, [&](val& out) {
    stoich::Yield y;
    try {
      y = stoich::yields(equation_text, amounts.amounts);
    } catch (const stoich::amount_error& e) {
      // Marked at the start of the amount at fault.
      throw stoich::parse_error("yield", amounts.offsets[e.index()], e.reason());
    }
    out.set("equation", y.balanced.text);
    out.set("extent", stoich::general6(y.extent));
    out.set("limiting", strings(y.limiting));
    val rows = val::array();
    for (const stoich::YieldRow& r : y.rows) {
      val row = val::object();
      row.set("formula", r.formula);
      row.set("coefficient", std::to_string(r.coefficient));
      row.set("role", role_of(r, y));
      row.set("given", r.given ? stoich::general6(r.given_moles) : std::string("-"));
      row.set("moles", stoich::general6(r.moles));
      row.set("grams", stoich::general6(r.grams));
      rows.call<void>("push", row);
    }
    out.set("rows", rows);
  });
  if (yield["ok"].as<bool>()) {
    result.set("yield", yield);
  } else {
    result.set("yieldError", yield);
  }
  return result;
}

}  // namespace

EMSCRIPTEN_BINDINGS(stoichiometry) {
  emscripten::function("formula", &formula);
  emscripten::function("composition", &composition);
  emscripten::function("equation", &equation);
}
