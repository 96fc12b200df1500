// The textbook's quantity problems of tests/data/stoichiometry_problems.txt
// that only the calculator answers (empirical with a rest, combustion, gas,
// concentration, titration, convert, hydrate): each run through stoich with
// --json and compared with the book's answer at the precision the book
// prints it. A row the table marks as a miss must still miss (a refusal is
// one), so that a change in the numbers shows either way.
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "run_stoich.h"
#include "stoichiometry_problems.h"

namespace {

using problems::Problem;

const std::map<std::string, std::string>& subcommands() {
  static const std::map<std::string, std::string> of{
      {"empirical", "empirical"},    {"combustion", "combustion"}, {"gas", "gas"},
      {"concentration", "solution"}, {"titration", "titration"},   {"convert", "convert"},
      {"hydrate", "hydrate"},
  };
  return of;
}

// How many of the JSON's base unit (g, mol, L, mol/L, Pa, g/L, g/mol,
// mol/kg, a fraction of 1) make one of the printed unit.
double base_per(const std::string& unit) {
  static const std::map<std::string, double> per{
      {"g", 1.0},    {"mg", 1e-3},      {"ug", 1e-6},
      {"kg", 1e3},   {"mol", 1.0},      {"mmol", 1e-3},
      {"L", 1.0},    {"mL", 1e-3},      {"M", 1.0},
      {"mM", 1e-3},  {"Pa", 1.0},       {"kPa", 1e3},
      {"bar", 1e5},  {"atm", 101325.0}, {"torr", 101325.0 / 760.0},
      {"g/L", 1.0},  {"g/mol", 1.0},    {"mol/kg", 1.0},
      {"", 1.0},     {"%", 1e-2},       {"ppm", 1e-6},
      {"ppb", 1e-9},
  };
  const auto it = per.find(unit);
  if (it == per.end()) throw std::runtime_error("no such unit: " + unit);
  return it->second;
}

// stoich's words for a row: the options, then the operands after "--" (so
// that -54C is a temperature); a titration's equation is all but its last
// two words.
std::vector<std::string> words_of(const Problem& p) {
  std::vector<std::string> args{subcommands().at(p.kind), "--json"};
  if (p.options != "-") {
    for (const std::string& w : problems::split(p.options, ' ')) args.push_back(w);
  }
  args.push_back("--");
  std::vector<std::string> operands = problems::split(p.item, ' ');
  if (p.kind == "titration") {
    if (operands.size() < 3)
      throw std::runtime_error("a titration without its equation and two amounts");
    std::string equation;
    for (std::size_t k = 0; k + 2 < operands.size(); ++k)
      equation += (k == 0 ? "" : " ") + operands[k];
    operands = {equation, operands[operands.size() - 2], operands.back()};
  }
  args.insert(args.end(), operands.begin(), operands.end());
  return args;
}

TEST(TextbookQuantities, EveryAnswerAsPrintedOrItsMissSaid) {
  std::set<std::string> mine;
  for (const auto& [kind, subcommand] : subcommands()) mine.insert(kind);
  const std::vector<Problem> problems = problems::load(STOICHIOMETRY_PROBLEMS, mine);
  ASSERT_FALSE(problems.empty());
  for (const Problem& p : problems) {
    SCOPED_TRACE("line " + std::to_string(p.line) + ": " + p.source + ": " + p.item + " (" + p.ask +
                 ")");
    bool agrees = false;
    std::string ours;
    try {
      const stoich_test::Outcome o = stoich_test::run(words_of(p));
      if (o.status != 0) {
        ours = "refused: " + o.err;
      } else {
        const nlohmann::json answer = nlohmann::json::parse(o.out);
        const nlohmann::json& value = answer.at(p.ask);
        if (value.is_string()) {
          ours = value.get<std::string>();
          agrees = ours == p.answer;
        } else {
          const problems::Printed book = problems::printed(p.answer);
          // A percent the JSON holds as a percent already (percent_water).
          const bool percent = p.ask.rfind("percent", 0) == 0;
          const double in_unit = value.get<double>() / (percent ? 1.0 : base_per(book.unit));
          agrees = problems::rounds_to(in_unit, book);
          std::ostringstream text;
          text.precision(10);
          text << in_unit << " " << book.unit;
          ours = text.str();
        }
      }
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    EXPECT_EQ(agrees, p.expect == "agree")
        << "computed " << ours << ", the book prints " << p.answer << " (" << p.note << ")";
  }
}

}  // namespace
