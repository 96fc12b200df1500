#ifndef STOICHIOMETRY_TESTS_STOICHIOMETRY_PROBLEMS_H
#define STOICHIOMETRY_TESTS_STOICHIOMETRY_PROBLEMS_H

// The rows of tests/data/stoichiometry_problems.txt and the book's printed
// answers, for the tests that answer them: the report layer's kinds
// (textbook_stoichiometry_test.cpp) and the calculator's (the quantities'
// kinds, textbook_quantities_cli_test.cpp).
#include <cmath>
#include <cstddef>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <stoichiometry/composition.h>

namespace problems {

struct Problem {
  std::string source, kind, item, options, ask, answer, expect, note;
  int line = 0;
};

inline std::vector<std::string> split(const std::string& s, char by) {
  std::vector<std::string> out;
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = s.find(by, begin);
    out.push_back(s.substr(begin, end == std::string::npos ? end : end - begin));
    if (end == std::string::npos) return out;
    begin = end + 1;
  }
}

// Every kind the table may hold; each test answers its own.
inline const std::set<std::string>& kinds() {
  static const std::set<std::string> all{"yield",      "solution", "dilute",        "empirical",
                                         "combustion", "gas",      "concentration", "titration",
                                         "convert",    "hydrate"};
  return all;
}

// The rows of `kind_wanted`, each of the table's form; a line that is not is
// a fault of the table, reported rather than skipped.
inline std::vector<Problem> load(const char* path, const std::set<std::string>& kind_wanted) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  std::vector<Problem> out;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    if (text.empty() || text[0] == '#') continue;
    const std::vector<std::string> f = split(text, '\t');
    const auto bad = [&](const std::string& why) {
      throw std::runtime_error("line " + std::to_string(line) + ": " + why);
    };
    if (f.size() != 8) bad("not eight fields");
    Problem p{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], line};
    if (kinds().count(p.kind) == 0) bad("kind " + p.kind);
    if (p.expect != "agree" && p.expect != "miss") bad("expect " + p.expect);
    if (p.expect == "miss" && p.note.find("miss: ") == std::string::npos)
      bad("a miss without its reason");
    if (p.source.rfind("OpenStax Chemistry 2e, ", 0) != 0 ||
        p.source.find(" fs-id") == std::string::npos) {
      bad("a source without its book and module");
    }
    if (kind_wanted.count(p.kind) != 0) out.push_back(std::move(p));
  }
  return out;
}

// A printed number, half a unit of its last digit, and its unit (empty for
// a pure number, as a mole fraction).
struct Printed {
  double value = 0.0;
  double half_unit = 0.0;
  std::string unit;
};

inline Printed printed(const std::string& answer) {
  const std::vector<std::string> parts = split(answer, ' ');
  if (parts.size() > 2) throw std::runtime_error("not NUMBER [UNIT]: " + answer);
  const std::string& number = parts[0];
  if (!stoich::well_formed_number(number)) throw std::runtime_error("not a number: " + number);
  Printed p;
  p.value = std::stod(number);
  if (parts.size() == 2) p.unit = parts[1];
  const std::size_t e = number.find('e');
  const std::string mantissa = number.substr(0, e);
  const int exponent = e == std::string::npos ? 0 : std::stoi(number.substr(e + 1));
  const std::size_t point = mantissa.find('.');
  const int decimals =
      point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  p.half_unit = 0.5 * std::pow(10.0, exponent - decimals);
  return p;
}

// Whether `value`, in the printed answer's unit, rounds to it (a tie at half
// a unit counts as agreeing).
inline bool rounds_to(double value, const Printed& book) {
  return std::fabs(value - book.value) <= book.half_unit * (1.0 + 1e-9);
}

}  // namespace problems

#endif
