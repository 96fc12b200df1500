// The calculator's routines for the page, through embind. Each call returns a
// plain object, {ok: true, ...} or {ok: false, message, position, ...}: no C++
// exception crosses into JavaScript, where it would arrive as a bare number
// and leak its memory on the way. Numbers come as the same text that stoich
// prints for them.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "composition.h"
#include "empirical.h"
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

// Composition panel: `shares` as stoich empirical takes them ("C=40.0
// H=6.71 O=53.28"), and an optional molar mass in g/mol.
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
  val result = guarded("shares", shares_text, [&](val& out) {
    const std::vector<stoich::Share> shares = stoich::read_composition(shares_text, "empirical");
    const stoich::EmpiricalWorking working = stoich::empirical_working(stoich::share_map(shares));
    out.set("empirical", working.formula);
    out.set("multiplier", "x " + std::to_string(working.multiplier));
    val steps = val::array();
    for (const stoich::EmpiricalStep& s : working.steps) {
      std::string share;
      for (const stoich::Share& written : shares) {
        if (written.symbol == s.symbol) share = as_written(written);
      }
      val row = val::object();
      row.set("symbol", s.symbol);
      row.set("share", share);
      row.set("weight", stoich::shortest(s.weight));
      row.set("moles", stoich::fixed(s.moles, 4));
      row.set("ratio", stoich::fixed(s.ratio, 3));
      row.set("scaled", stoich::fixed(s.scaled, 3));
      row.set("count", std::to_string(s.count));
      steps.call<void>("push", row);
    }
    out.set("steps", steps);
    out.set("molecular", val::null());
  });
  if (molar_mass > 0.0 && result["ok"].as<bool>()) {
    const std::string empirical = result["empirical"].as<std::string>();
    // The empirical formula stands; a molar mass that fits no multiple of it
    // is a fault of the molar mass field.
    const val molecular = guarded("molarMass", molar_mass_text, [&](val& out) {
      out.set("formula", stoich::molecular_formula(empirical, molar_mass));
    });
    if (molecular["ok"].as<bool>()) {
      result.set("molecular", molecular["formula"]);
    } else {
      result.set("molecularError", molecular);
    }
  }
  return result;
}

// The amounts field, items separated by blanks ("C3H8=10g O2=20g"), each
// read by read_amount; a fault's offset is moved from the item to the field.
std::vector<stoich::Amount> read_amounts(const std::string& text) {
  std::vector<stoich::Amount> amounts;
  std::size_t start = 0;
  while (start < text.size()) {
    if (text[start] == ' ' || text[start] == '\t') {
      ++start;
      continue;
    }
    std::size_t end = text.find_first_of(" \t", start);
    if (end == std::string::npos) end = text.size();
    try {
      amounts.push_back(
          stoich::read_amount(std::string_view(text).substr(start, end - start), "yield"));
    } catch (const stoich::parse_error& e) {
      throw stoich::parse_error("yield", start + e.offset(), e.reason());
    }
    start = end;
  }
  return amounts;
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

  std::vector<stoich::Amount> amounts;
  const val read =
      guarded("amounts", amounts_text, [&](val&) { amounts = read_amounts(amounts_text); });
  if (!read["ok"].as<bool>()) {
    result.set("yieldError", read);
    return result;
  }
  const val yield = guarded("amounts", amounts_text, [&](val& out) {
    const stoich::Yield y = stoich::yields(equation_text, amounts);
    out.set("equation", y.balanced.text);
    out.set("extent", stoich::fixed(y.extent, 4));
    out.set("limiting", strings(y.limiting));
    val rows = val::array();
    for (const stoich::YieldRow& r : y.rows) {
      val row = val::object();
      row.set("formula", r.formula);
      row.set("coefficient", std::to_string(r.coefficient));
      row.set("role", std::string(r.role == stoich::Role::reactant ? "reactant" : "product"));
      row.set("given", r.given);
      row.set("molarMass", stoich::fixed(r.molar_mass, 3));
      row.set("moles", stoich::fixed(r.moles, 4));
      row.set("grams", stoich::fixed(r.grams, 3));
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
