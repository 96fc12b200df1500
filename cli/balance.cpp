// stoich balance: chemical equations balanced with the smallest whole
// coefficients, or the reason there is no single answer; in acidic or basic
// solution, and by half-reactions.
#include <memory>
#include <string>

#include <stoichiometry/equation.h>
#include <stoichiometry/redox.h>
#include <stoichiometry/report.h>

#include "driver.h"
#include "render.h"
#include "weights_option.h"

namespace cli {

namespace {

using stoich::report::BalanceView;

struct Options {
  bool acidic = false;
  bool basic = false;
  bool half = false;

  bool redox() const { return acidic || basic || half; }
  stoich::Medium medium() const {
    return acidic  ? stoich::Medium::acidic
           : basic ? stoich::Medium::basic
                   : stoich::Medium::as_written;
  }
  const char* medium_name() const { return acidic ? "acidic" : basic ? "basic" : nullptr; }
};

BalanceView view(const WeightsChoice& w, const std::string& item) {
  return view_of(stoich::report::balance(item, w.table()));
}

stoich::RedoxBalanced redox(const Options& o, const WeightsChoice& w, const std::string& item) {
  return stoich::balance_redox(stoich::read_equation(item, w.table()), o.medium());
}

const char* kind_name(stoich::HalfKind kind) {
  return kind == stoich::HalfKind::oxidation ? "oxidation" : "reduction";
}

const char kNoHalves[] = "note: no oxidation and reduction pair up in this equation";

void put_text(const Options& o, const WeightsChoice& w, bool unicode, const std::string& item,
              std::string& out) {
  if (!o.redox()) {
    const BalanceView v = view(w, item);
    out += notation_text(v.equation.text(), unicode);
    out += '\n';
    for (const std::string& note : v.notes) out += notation_words(note, unicode) + "\n";
    return;
  }
  const stoich::RedoxBalanced r = redox(o, w, item);
  out += notation_text(r.balanced.text, unicode);
  out += '\n';
  if (!r.note.empty()) out += notation_words(r.note, unicode) + "\n";
  if (!o.half) return;
  if (r.halves.empty()) {
    out += std::string(kNoHalves) + "\n";
    return;
  }
  for (const stoich::HalfReaction& h : r.halves) {
    out.append("  ").append(kind_name(h.kind)).append(": ");
    out += notation_text(h.balanced.text, unicode);
    out.append(", x ").append(std::to_string(h.factor)).append("\n");
  }
  out += "  electrons transferred: " + std::to_string(r.electrons) + "\n";
}

// No "weights" key: balancing weighs nothing; the table only decides which
// symbols are known.
Json json(const Options& o, const WeightsChoice& w, const std::string& item) {
  Json object = Json::object();
  if (!o.redox()) {
    const BalanceView v = view(w, item);
    object["equation"] = json_of(v.equation);
    object["species"] = column_json(v.species, "formula");
    object["coefficients"] = column_json(v.species, "coefficient");
    if (!v.notes.empty()) object["notes"] = v.notes;
    return object;
  }
  const stoich::RedoxBalanced r = redox(o, w, item);
  object["equation"] = r.balanced.text;
  Json species = Json::array(), added = Json::array();
  for (std::size_t i = 0; i < r.equation.terms.size(); ++i) {
    species.push_back(r.equation.terms[i].text);
    if (r.added[i]) added.push_back(r.equation.terms[i].text);
  }
  object["species"] = std::move(species);
  object["coefficients"] = r.balanced.coefficients;
  if (o.medium_name() != nullptr) object["medium"] = o.medium_name();
  object["added"] = std::move(added);
  if (o.half) {
    Json halves = Json::array();
    for (const stoich::HalfReaction& h : r.halves) {
      Json half = Json::object();
      half["kind"] = kind_name(h.kind);
      half["equation"] = h.balanced.text;
      half["electrons"] = h.electrons;
      half["factor"] = h.factor;
      halves.push_back(std::move(half));
    }
    object["half_reactions"] = std::move(halves);
    object["electrons"] = r.electrons;
  }
  Json notes = Json::array();
  if (!r.note.empty()) notes.push_back(r.note);
  if (o.half && r.halves.empty()) notes.push_back(kNoHalves);
  if (!notes.empty()) object["notes"] = std::move(notes);
  return object;
}

}  // namespace

void add_balance(Registry& registry) {
  Subcommand& sub = registry.add(
      "balance", "Balance chemical equations with the smallest whole coefficients", "EQUATION",
      "equations, such as 'C3H8 + O2 -> CO2 + H2O' or 'MnO4- + Fe^2+ + H+ = Mn^2+ + Fe^3+ + H2O'",
      "  stoich balance 'C3H8 + O2 -> CO2 + H2O'\n"
      "  stoich balance --json 'Cr2O7^2- + H+ + e- -> Cr^3+ + H2O'\n"
      "  stoich balance --basic 'MnO4- + I- -> MnO2 + I2'\n"
      "  stoich balance --acidic --half 'Cr2O7^2- + Fe^2+ -> Cr^3+ + Fe^3+'\n"
      "  stoich balance - < equations.txt",
      Operands::each);
  const auto weights = add_weights_option(*sub.app);
  auto options = std::make_shared<Options>();
  CLI::Option* acidic = sub.app->add_flag(
      "--acidic", options->acidic, "in acidic solution: add H+ and H2O (and e-) where needed");
  CLI::Option* basic = sub.app->add_flag(
      "--basic", options->basic, "in basic solution: add OH- and H2O (and e-) where needed");
  acidic->excludes(basic);
  sub.app->add_flag(
      "--half", options->half,
      "show the oxidation and the reduction half-reactions, each balanced, the factor each is "
      "multiplied by and the electrons transferred");
  sub.make = [&sub, weights, options] {
    Command command;
    command.text = [weights, options, unicode = sub.unicode](const std::string& item,
                                                             std::string& out) {
      put_text(*options, *weights, unicode, item, out);
    };
    command.json = [weights, options](const std::string& item) {
      return json(*options, *weights, item);
    };
    command.equation_errors = true;
    command.blank_line_between = options->half;
    return command;
  };
}

}  // namespace cli
