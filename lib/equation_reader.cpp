// Chemical equations: the reader. Nothing here writes anything.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <stoichiometry/equation.h>
#include <stoichiometry/error.h>
#include <stoichiometry/formula.h>
#include <stoichiometry/notation.h>

#include "equation_in.h"
#include "notation_in.h"
#include "text.h"

namespace stoich {

namespace {

using equation_detail::at;
using equation_detail::refuse;

// The formula reader's error for a species that starts `shift` bytes into
// the equation, moved to its place there; its code stays the reader's.
// Called from a catch block.
[[noreturn]] void refuse_in_species(const input_error& e, std::size_t shift) {
  if (!e.offset()) throw;
  throw input_error(e.code(), e.reason(), error_details{shift + *e.offset(), e.names(), {}});
}

using text::is_blank;
using text::is_digit;
using text::is_lower;
using text::is_upper;
using text::shown;
using text::shown_at;

// The reason for a label in brackets that is not a state label.
std::string unknown_state(std::string_view label) {
  return "an unknown state label \"" + std::string(label) + "\": write (s), (l), (g) or (aq)";
}

constexpr std::string_view kArrows[] = {"-->", "->", "<=>", "<->", "=", "\u2192", "\u21CC"};

class EquationReader {
 public:
  EquationReader(std::string_view text, WeightTable weights, const detail::Places& places)
      : s_(text), weights_(weights), places_(places) {}

  // Species and what joins them, in turn, to the end of the text.
  Equation read() {
    std::size_t i = skip_blanks(0);
    Side side = Side::reactant;
    while (true) {
      read_term(i, side);
      i = skip_blanks(i);
      if (i == s_.size()) break;
      i = read_joint(i, side);
    }
    if (eq_.arrow.empty()) {
      fail(s_.size(),
           "no arrow: write the reactants, then ->, =, <=> or another arrow, then the "
           "products");
    }
    return std::move(eq_);
  }

 private:
  [[noreturn]] void fail(std::size_t pos, const std::string& what) const {
    refuse(errc::syntax, what, at(pos));
  }

  std::size_t skip_blanks(std::size_t i) const {
    while (i < s_.size() && is_blank(s_[i])) ++i;
    return i;
  }

  bool starts(std::size_t i, std::string_view word) const {
    return s_.substr(i, word.size()) == word;
  }

  std::size_t arrow_length(std::size_t i) const {
    for (const std::string_view arrow : kArrows) {
      if (starts(i, arrow)) return arrow.size();
    }
    return 0;
  }

  // A state label, or what is meant as one: "(" and a small letter.
  bool is_state_start(std::size_t i) const {
    return s_[i] == '(' && i + 1 < s_.size() && is_lower(s_[i + 1]);
  }

  // The label that starts at `i` as written: "(", small letters, and the ")"
  // if there is one.
  std::string_view label_at(std::size_t i) const {
    std::size_t close = i + 1;
    while (close < s_.size() && is_lower(s_[close])) ++close;
    if (close < s_.size() && s_[close] == ')') ++close;
    return s_.substr(i, close - i);
  }

  // What a species can begin with, in the equation: a capital, a bracket
  // that is not a state label, or the electron.
  bool is_species_start(std::size_t i) const {
    const char c = s_[i];
    return is_upper(c) || c == '[' || (c == '(' && !is_state_start(i)) || c == 'e';
  }

  // Whether a "+" at `i` joins two species rather than ends one as its charge.
  bool joins(std::size_t i) const {
    return i + 1 < s_.size() && (is_species_start(i + 1) || is_digit(s_[i + 1]));
  }

  // The "+" or the arrow after a species, at `i`: where the next species
  // begins. Anything else there is refused.
  std::size_t read_joint(std::size_t i, Side& side) {
    if (s_[i] == '+') {
      const std::size_t next = skip_blanks(i + 1);
      if (next == s_.size() || !(is_species_start(next) || is_digit(s_[next]))) {
        fail(i, "a '+' with no species after it");
      }
      return next;
    }
    if (const std::size_t length = arrow_length(i); length != 0) {
      if (!eq_.arrow.empty()) fail(i, "a second arrow: an equation has one");
      eq_.arrow = std::string(s_.substr(i, length));
      const std::size_t next = skip_blanks(i + length);
      if (next == s_.size()) fail(i, "no species after the arrow");
      side = Side::product;
      return next;
    }
    if (is_state_start(i)) {
      fail(i, "a state label with a blank before it: write it right after the species, as " +
                  eq_.terms.back().text + std::string(label_at(i)));
    }
    if (is_species_start(i) || is_digit(s_[i])) {
      fail(i, "a species with no '+' or arrow before it");
    }
    fail(i, "an unexpected " + shown_at(s_, i));
  }

  Species read_species_at(std::size_t start, std::size_t end) const {
    try {
      return detail::read_normalised_species(s_.substr(start, end - start), weights_,
                                             places_.shifted(start));
    } catch (const input_error& e) {
      refuse_in_species(e, start);
    }
  }

  bool readable(std::size_t start, std::size_t end) const {
    try {
      detail::read_normalised_species(s_.substr(start, end - start), weights_, places_);
      return true;
    } catch (const std::invalid_argument&) {
      return false;
    }
  }

  // At a "-->" right after a species' text: true where it is the charge's
  // "-" and then "->", false where it is the arrow. Refused where it could
  // be either.
  bool dash_is_charge(std::size_t start, std::size_t dash) const {
    const bool charged = readable(start, dash + 1);
    const bool plain = readable(start, dash);
    if (charged && plain) {
      const std::string x(s_.substr(start, dash - start));
      fail(dash, "a charge and an arrow run together: write \"" + x + "- ->\" for " + x +
                     "- or \"" + x + " -->\" for " + x);
    }
    return charged;
  }

  // The end of the species that starts at `start`: the formula and any
  // charge, up to a blank, a joining "+", an arrow or a state label.
  std::size_t species_end(std::size_t start) const {
    std::size_t j = start;
    while (j < s_.size()) {
      const char c = s_[j];
      if (is_blank(c) || c == '=' || c == '<' || is_state_start(j)) break;
      if (c == '^') {
        // A sign is due after "^" and its digits: it is the charge's.
        ++j;
        while (j < s_.size() && is_digit(s_[j])) ++j;
        if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
        continue;
      }
      if (c == '{') {
        while (j < s_.size() && s_[j] != '}' && !is_blank(s_[j])) ++j;
        if (j < s_.size() && s_[j] == '}') ++j;
        continue;
      }
      if (c == '+' && joins(j)) break;
      if (c == '-' && starts(j, "->")) break;
      if (c == '-' && starts(j, "-->") && j > start) return dash_is_charge(start, j) ? j + 1 : j;
      if (starts(j, "\u2192") || starts(j, "\u21CC")) break;
      ++j;
    }
    return j;
  }

  // One species with its coefficient and state label, from `i` on.
  void read_term(std::size_t& i, Side side) {
    Term term;
    term.side = side;
    if (i < s_.size() && is_digit(s_[i])) term.coefficient = read_leading_coefficient(i);
    check_species_start(i);
    const std::size_t end = species_end(i);
    term.species = read_species_at(i, end);
    term.text = std::string(s_.substr(i, end - i));
    term.offset = i;
    i = end;
    term.state = read_state(i);
    check_term_end(i, !term.state.empty());
    eq_.terms.push_back(std::move(term));
  }

  // A coefficient, the blanks after it, and a check that a species follows.
  std::int64_t read_leading_coefficient(std::size_t& i) const {
    const std::size_t start = i;
    const std::int64_t value = read_coefficient(i);
    i = skip_blanks(i);
    if (i == s_.size()) fail(start, "a coefficient with no species after it");
    if (is_digit(s_[i])) fail(i, "a second coefficient: write one number before a species");
    if (!is_species_start(i)) fail(i, "an unexpected " + shown_at(s_, i) + " after a coefficient");
    return value;
  }

  std::int64_t read_coefficient(std::size_t& i) const {
    const std::size_t start = i;
    if (i + 2 < s_.size() && s_[i + 1] == '.' && is_digit(s_[i + 2])) {
      fail(start, "a decimal coefficient: coefficients are whole numbers");
    }
    if (s_[i] == '0') {
      fail(start, i + 1 < s_.size() && is_digit(s_[i + 1]) ? "a coefficient with a leading zero"
                                                           : "a coefficient of 0");
    }
    std::int64_t value = 0;
    for (; i < s_.size() && is_digit(s_[i]); ++i) {
      const int digit = s_[i] - '0';
      if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
        fail(start, "a coefficient too large to hold");
      }
      value = value * 10 + digit;
    }
    if (i + 1 < s_.size() && s_[i] == '.' && is_digit(s_[i + 1])) {
      fail(start, "a decimal coefficient: coefficients are whole numbers");
    }
    return value;
  }

  void check_species_start(std::size_t i) const {
    if (i == s_.size()) fail(i, "a missing species");
    if (is_species_start(i)) return;
    if (s_[i] == '+') fail(i, "a '+' with no species before it");
    if (arrow_length(i) != 0) fail(i, "no species before the arrow");
    if (is_state_start(i)) fail(i, "a state label with no species before it");
    fail(i, "an unexpected " + shown_at(s_, i) + " where a species begins");
  }

  // The state label at `i`, if any, without its brackets; moves past it.
  std::string read_state(std::size_t& i) const {
    if (i == s_.size() || !is_state_start(i)) return {};
    for (const std::string_view state : kStateLabels) {
      if (starts(i, state)) {
        i += state.size();
        return std::string(state.substr(1, state.size() - 2));
      }
    }
    fail(i, unknown_state(label_at(i)));
  }

  // After a species and its state label: a blank, a "+", an arrow or the end.
  void check_term_end(std::size_t i, bool has_state) const {
    if (i == s_.size() || is_blank(s_[i]) || s_[i] == '+' || arrow_length(i) != 0) return;
    if (s_[i] == '(' && !has_state) fail(i, "an unexpected '(' after the species");
    fail(i, "an unexpected " + shown_at(s_, i) + " after " +
                (has_state ? "the state label" : "the species"));
  }

  const std::string_view s_;
  const WeightTable weights_;  // whose symbols the species may hold
  const detail::Places places_;
  Equation eq_;
};

}  // namespace

Equation read_equation(std::string_view text, WeightTable weights) {
  return detail::read_as_written(text, [&](std::string_view s, const detail::Places& places) {
    Equation eq = EquationReader(s, weights, places).read();
    for (Term& t : eq.terms) t.offset = places(t.offset);
    eq.weights = weights;
    return eq;
  });
}

Labelled split_state(std::string_view text) {
  const std::size_t open = text.rfind('(');
  if (open == std::string_view::npos || open == 0 || open + 2 >= text.size() ||
      text.back() != ')' || !text::is_lower(text[open + 1])) {
    return {text, {}};
  }
  const std::string_view label = text.substr(open);
  for (std::size_t i = open + 1; i + 1 < text.size(); ++i) {
    if (!text::is_lower(text[i])) return {text, {}};
  }
  for (const std::string_view state : kStateLabels) {
    if (label == state)
      return {text.substr(0, open), std::string(label.substr(1, label.size() - 2))};
  }
  refuse(errc::syntax, unknown_state(label), at(characters(text.substr(0, open))));
}

}  // namespace stoich
