// stoich oxidation: the oxidation numbers of a formula, or of every species
// of an equation, with what is oxidised and reduced.
#include <string>
#include <string_view>
#include <vector>

#include <stoichiometry/equation.h>
#include <stoichiometry/formula.h>
#include <stoichiometry/oxidation.h>

#include "driver.h"
#include "render.h"
#include "weights_option.h"

namespace cli {

namespace {

// An equation has an arrow; anything else is a formula.
bool is_equation(std::string_view item) {
  for (const std::string_view arrow : {"->", "=", "<->", "\u2192", "\u21CC", "\u27F6"}) {
    if (item.find(arrow) != std::string_view::npos) return true;
  }
  return false;
}

std::string numbers_text(const stoich::OxidationNumbers& n, bool unicode) {
  std::string out;
  for (const stoich::ElementOxidation& e : n.elements) {
    if (!out.empty()) out += ", ";
    out += notation_text(e.element, unicode) + " " + stoich::oxidation_text(e.value);
  }
  return out.empty() ? "no atoms" : out;
}

std::string changes_text(const std::vector<stoich::OxidationChange>& changes) {
  std::string out;
  for (const stoich::OxidationChange& c : changes) {
    if (!out.empty()) out += ", ";
    out += c.element + " (" + stoich::oxidation_text(c.from) + " -> " +
           stoich::oxidation_text(c.to) + ")";
  }
  return out;
}

std::string listed(const std::vector<std::string>& names, bool unicode) {
  std::string out;
  for (const std::string& name : names) {
    if (!out.empty()) out += ", ";
    out += notation_text(name, unicode);
  }
  return out;
}

void put_text(const WeightsChoice& w, bool unicode, const std::string& item, std::string& out) {
  if (!is_equation(item)) {
    const stoich::Species species = stoich::read_species(item, w.table());
    const stoich::OxidationNumbers n = stoich::oxidation_numbers(species, item);
    out += notation_text(item, unicode) + ": " + numbers_text(n, unicode) + "\n";
    if (!n.note.empty()) out += n.note + "\n";
    return;
  }
  const stoich::Equation eq = stoich::read_equation(item, w.table());
  const stoich::EquationOxidation r = stoich::oxidation_numbers(eq);
  std::vector<std::int64_t> written;
  for (const stoich::Term& t : eq.terms) written.push_back(t.coefficient == 0 ? 1 : t.coefficient);
  out +=
      notation_text(r.balanced ? r.balanced->text : stoich::equation_text(eq, written), unicode) +
      "\n";
  for (std::size_t i = 0; i < eq.terms.size(); ++i) {
    if (eq.terms[i].species.counts.empty()) continue;
    out += "  " + notation_text(eq.terms[i].text, unicode) + ": " +
           numbers_text(r.species[i], unicode) + "\n";
  }
  if (r.oxidised.empty() && r.reduced.empty()) {
    out += "  no element changes its oxidation number\n";
    return;
  }
  if (!r.oxidised.empty()) out += "  oxidised: " + changes_text(r.oxidised) + "\n";
  if (!r.reduced.empty()) out += "  reduced: " + changes_text(r.reduced) + "\n";
  if (!r.oxidising_agents.empty())
    out += "  oxidising agent: " + listed(r.oxidising_agents, unicode) + "\n";
  if (!r.reducing_agents.empty())
    out += "  reducing agent: " + listed(r.reducing_agents, unicode) + "\n";
  if (r.electrons != 0) out += "  electrons transferred: " + std::to_string(r.electrons) + "\n";
}

Json numbers_json(const stoich::OxidationNumbers& n) {
  Json list = Json::array();
  for (const stoich::ElementOxidation& e : n.elements) {
    Json one = Json::object();
    one["element"] = e.element;
    one["value"] = e.value.value();
    one["numerator"] = e.value.numerator;
    one["denominator"] = e.value.denominator;
    one["text"] = stoich::oxidation_text(e.value);
    list.push_back(std::move(one));
  }
  return list;
}

Json changes_json(const std::vector<stoich::OxidationChange>& changes) {
  Json list = Json::array();
  for (const stoich::OxidationChange& c : changes) {
    Json one = Json::object();
    one["element"] = c.element;
    one["from"] = stoich::oxidation_text(c.from);
    one["to"] = stoich::oxidation_text(c.to);
    one["in"] = c.reactants;
    list.push_back(std::move(one));
  }
  return list;
}

Json json(const WeightsChoice& w, const std::string& item) {
  Json object = Json::object();
  if (!is_equation(item)) {
    const stoich::Species species = stoich::read_species(item, w.table());
    const stoich::OxidationNumbers n = stoich::oxidation_numbers(species, item);
    object["formula"] = item;
    object["charge"] = species.charge;
    object["oxidation_numbers"] = numbers_json(n);
    if (!n.note.empty()) object["notes"] = std::vector<std::string>{n.note};
    return object;
  }
  const stoich::Equation eq = stoich::read_equation(item, w.table());
  const stoich::EquationOxidation r = stoich::oxidation_numbers(eq);
  object["equation"] = r.balanced ? Json(r.balanced->text) : Json(nullptr);
  Json species = Json::array();
  for (std::size_t i = 0; i < eq.terms.size(); ++i) {
    Json one = Json::object();
    one["formula"] = eq.terms[i].text;
    one["oxidation_numbers"] = numbers_json(r.species[i]);
    species.push_back(std::move(one));
  }
  object["species"] = std::move(species);
  object["oxidised"] = changes_json(r.oxidised);
  object["reduced"] = changes_json(r.reduced);
  object["oxidising_agents"] = r.oxidising_agents;
  object["reducing_agents"] = r.reducing_agents;
  object["electrons"] = r.electrons;
  return object;
}

}  // namespace

void add_oxidation(Registry& registry) {
  Subcommand& sub =
      registry.add("oxidation", "Oxidation numbers of formulas, or of the species of equations",
                   "FORMULA|EQUATION",
                   "formulas or ions, such as KMnO4 or 'S4O6^2-', or equations, such as 'Zn + "
                   "Cu^2+ -> Zn^2+ + Cu'",
                   "  stoich oxidation KMnO4 Fe3O4 'S4O6^2-'\n"
                   "  stoich oxidation 'Cr2O7^2- + Fe^2+ + H+ -> Cr^3+ + Fe^3+ + H2O'\n"
                   "  stoich oxidation --json H2O2",
                   Operands::each);
  const auto weights = add_weights_option(sub.options);
  sub.make = [&sub, weights] {
    Command command;
    command.text = [weights, unicode = sub.unicode](const std::string& item, std::string& out) {
      put_text(*weights, unicode, item, out);
    };
    command.json = [weights](const std::string& item) { return json(*weights, item); };
    command.equation_errors = true;
    return command;
  };
}

}  // namespace cli
