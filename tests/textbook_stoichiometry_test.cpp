// The textbook's stoichiometry problems of tests/data/stoichiometry_problems.txt:
// each answered through the report layer, as stoich and the page answer it,
// and compared with the book's answer at the precision the book prints it.
// A row the table marks as a miss must still miss, so that a change in the
// numbers shows either way.
#include <cmath>
#include <cstddef>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <stoichiometry/amount.h>
#include <stoichiometry/composition.h>
#include <stoichiometry/report.h>

#include "stoichiometry_problems.h"

namespace {

namespace report = stoich::report;

using problems::Problem;
using problems::split;

// A value in base units (g, mol, L, M; % as it is) in `unit`.
double in(double base, const std::string& unit) {
  if (unit == "%") return base;
  const std::optional<stoich::UnitScale> scale = stoich::unit_scale(unit);
  if (!scale) throw std::runtime_error("no such unit: " + unit);
  return stoich::in_unit(base, *scale);
}

double measure(const std::string& text) { return stoich::read_measure(text).value; }

report::YieldOptions options_of(const std::string& text) {
  report::YieldOptions o;
  if (text == "-") return o;
  const std::vector<std::string> words = split(text, ' ');
  for (std::size_t k = 0; k + 1 < words.size(); k += 2) {
    if (words[k] == "--actual") {
      o.actual = words[k + 1];
    } else if (words[k] == "--gas-state") {
      o.gas_state = words[k + 1];
    } else {
      throw std::runtime_error("unknown option " + words[k]);
    }
  }
  return o;
}

// The value asked for, in base units; or for "limiting" the species.
struct Found {
  double value = 0.0;
  std::string names;
};

double row_value(const report::YieldView& v, const std::string& species, const char* key) {
  const std::size_t formula = v.rows.column("formula");
  const std::size_t column = v.rows.column(key);
  if (column == v.rows.column_count()) throw std::runtime_error(std::string("no column ") + key);
  for (std::size_t r = 0; r < v.rows.rows(); ++r) {
    if (v.rows.at(r, formula).text() == species) return v.rows.at(r, column).number();
  }
  throw std::runtime_error("no row " + species);
}

Found answer_of(const Problem& p) {
  const std::vector<std::string> ask = split(p.ask, ' ');
  Found out;
  if (p.kind == "yield") {
    const report::Answer<report::YieldView> a = report::yield(p.item, options_of(p.options));
    if (!a.view) throw std::runtime_error("refused: " + a.failure->message());
    const report::YieldView& v = *a.view;
    if (ask[0] == "limiting") {
      for (const std::string& name : v.limiting) out.names += (out.names.empty() ? "" : " ") + name;
    } else if (ask[0] == "percent") {
      out.value = v.percent_yield->number();
    } else if (ask[0] == "molarity") {
      out.value = row_value(v, ask.at(1), "moles") / measure(ask.at(2));
    } else if (ask[0] == "volume") {
      out.value = row_value(v, ask.at(1), "moles") / measure(ask.at(2));
    } else if (ask[0] == "share") {
      out.value = row_value(v, ask.at(1), "grams") / measure(ask.at(2)) * 100.0;
    } else {
      out.value = row_value(v, ask.at(1), ask[0].c_str());
    }
    return out;
  }
  const report::Answer<report::SolutionView> a =
      p.kind == "solution" ? report::solution(p.item) : report::dilution(p.item);
  if (!a.view) throw std::runtime_error("refused: " + a.failure->message());
  const report::SolutionView& v = *a.view;
  const std::string& key = ask[0];
  const report::Cell& cell = key == "grams"            ? v.grams
                             : key == "moles"          ? v.moles
                             : key == "litres"         ? v.litres
                             : key == "molarity"       ? v.molarity
                             : key == "stock_molarity" ? v.stock_molarity
                             : key == "stock_litres"   ? v.stock_litres
                             : key == "final_molarity" ? v.final_molarity
                                                       : v.final_litres;
  out.value = cell.number();
  return out;
}

TEST(TextbookStoichiometry, EveryAnswerAsPrintedOrItsMissSaid) {
  const std::vector<Problem> problems =
      problems::load(STOICHIOMETRY_PROBLEMS, {"yield", "solution", "dilute"});
  ASSERT_FALSE(problems.empty());
  for (const Problem& p : problems) {
    SCOPED_TRACE("line " + std::to_string(p.line) + ": " + p.source + ": " + p.item + " (" + p.ask +
                 ")");
    Found found;
    try {
      found = answer_of(p);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    bool agrees = false;
    std::string ours;
    if (p.ask == "limiting") {
      agrees = found.names == p.answer;
      ours = found.names;
    } else {
      const problems::Printed book = problems::printed(p.answer);
      const double value = in(found.value, book.unit);
      agrees = problems::rounds_to(value, book);
      std::ostringstream text;
      text.precision(10);
      text << value << " " << book.unit;
      ours = text.str();
    }
    EXPECT_EQ(agrees, p.expect == "agree")
        << "computed " << ours << ", the book prints " << p.answer << " (" << p.note << ")";
  }
}

}  // namespace
