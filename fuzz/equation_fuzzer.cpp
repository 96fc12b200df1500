// libFuzzer target for the equation reader, the balancer (as written and in
// acidic and basic solution, with half-reactions), the oxidation numbers,
// the ionic equations (of the equation, and of its text as two solutions)
// and the amounts.
// The first line of an input is an equation, any further lines amount items
// ("C3H8=10g"). Every equation is either refused with the library's error
// (input_error with a place inside the text, or no_answer with one of the
// reasons there is no single answer) or gives coefficients that really
// balance and that balancing the written answer gives again; every yield has
// a finite extent, amounts that are not below 0 and a role for each row that
// agrees with its side and its amount, or is refused naming the amount at
// fault. Anything else (another exception, a crash, a sanitizer report) is a
// finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include <stoichiometry/equation.h>
#include <stoichiometry/error.h>
#include <stoichiometry/ionic.h>
#include <stoichiometry/notation.h>
#include <stoichiometry/oxidation.h>
#include <stoichiometry/redox.h>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// what() is a C string: a reason that quotes a NUL byte of the input ends
// there.
bool is_message(const char* what, const std::string& message) {
  return what == message.substr(0, message.find('\0'));
}

// An error of text: placed within it, counted in characters, and its message that place and reason.
void check_input_error(const stoich::input_error& e, std::string_view text) {
  check(e.offset().has_value() && *e.offset() <= stoich::characters(text));
  check(!e.index().has_value());
  check(is_message(e.what(), "at position " + std::to_string(*e.offset() + 1) + ": " + e.reason()));
}

bool is_equation_code(stoich::errc code) {
  return code == stoich::errc::no_solution || code == stoich::errc::several_reactions ||
         code == stoich::errc::zero || code == stoich::errc::wrong_side ||
         code == stoich::errc::overflow;
}

void check_no_answer(const stoich::no_answer& e) {
  check(is_equation_code(e.code()));
  check(!e.offset().has_value() && !e.index().has_value());
  check(is_message(e.what(), e.reason()));
  if (e.code() == stoich::errc::zero || e.code() == stoich::errc::wrong_side) {
    check(!e.names().empty());
  }
  if (e.code() == stoich::errc::several_reactions) check(e.names().size() >= 2);
}

void check_balanced(const stoich::Equation& equation, const stoich::Balanced& b) {
  std::uint64_t divisor = 0;
  for (const std::int64_t c : b.coefficients) {
    check(c > 0);
    divisor = std::gcd(divisor, static_cast<std::uint64_t>(c));
  }
  check(divisor == 1);
  check(equation.terms.size() == b.coefficients.size());
  const stoich::Equation written = stoich::read_equation(b.text);
  check(stoich::is_balanced(written));
  check(written.terms.size() == b.coefficients.size());
  const stoich::Balanced again = stoich::balance(written);
  check(again.coefficients == b.coefficients && again.text == b.text);
}

// In a medium: the answer balances, each half-reaction balances, and their
// electrons, each times its factor, are the same.
void check_redox(const stoich::Equation& equation) {
  for (const stoich::Medium medium :
       {stoich::Medium::as_written, stoich::Medium::acidic, stoich::Medium::basic}) {
    stoich::RedoxBalanced r;
    try {
      r = stoich::balance_redox(equation, medium);
    } catch (const stoich::no_answer& e) {
      check_no_answer(e);
      continue;
    }
    check(r.equation.terms.size() == r.balanced.coefficients.size() &&
          r.added.size() == r.equation.terms.size());
    check(r.equation.terms.size() >= equation.terms.size());
    for (const std::int64_t c : r.balanced.coefficients) check(c > 0);
    check(stoich::is_balanced(stoich::read_equation(r.balanced.text)));
    check(r.halves.empty() || r.halves.size() == 2);
    for (const stoich::HalfReaction& h : r.halves) {
      check(stoich::is_balanced(stoich::read_equation(h.balanced.text)));
      check(h.electrons > 0 && h.factor > 0);
    }
    if (r.halves.size() == 2) {
      std::int64_t given = 0, taken = 0;
      const bool fits =
          !__builtin_mul_overflow(r.halves[0].electrons, r.halves[0].factor, &given) &&
          !__builtin_mul_overflow(r.halves[1].electrons, r.halves[1].factor, &taken);
      check(!fits || given == taken);
    }
  }
}

// Amounts of products: every reactant required, the products formed, each
// given one at least as much as asked for but for the rounding of the last
// place, nothing limiting.
void check_targets(const stoich::Yield& y) {
  check(y.limiting.empty());
  for (const stoich::YieldRow& row : y.rows) {
    check(row.moles >= 0 && std::isfinite(row.moles));
    check(row.grams >= 0 && std::isfinite(row.grams));
    check((row.side == stoich::Side::product) == (row.role == stoich::Role::product));
    check(row.side == stoich::Side::product || row.role == stoich::Role::required);
    check(!row.given || row.side == stoich::Side::product);
    if (row.given) check(row.moles >= row.given_moles * (1 - 0x1p-50));
  }
}

void check_yield(const stoich::Yield& y) {
  check(y.extent >= 0 && std::isfinite(y.extent));
  if (y.targets) return check_targets(y);
  check(!y.limiting.empty());
  std::size_t limiting = 0;
  for (const stoich::YieldRow& row : y.rows) {
    check(row.moles >= 0 && std::isfinite(row.moles));
    check(row.grams >= 0 && std::isfinite(row.grams));
    check((row.side == stoich::Side::product) == (row.role == stoich::Role::product));
    check(row.given == (row.role == stoich::Role::limiting || row.role == stoich::Role::excess));
    if (row.role == stoich::Role::limiting) {
      check(limiting < y.limiting.size() && y.limiting[limiting] == row.formula);
      check(row.moles == 0);
      ++limiting;
    }
  }
  check(limiting == y.limiting.size());
}

// An ionic equation: its complete and net forms balance as written, or it
// is refused as balancing refuses, or for a species placed in the text.
void check_ionic(const stoich::IonicEquation& e) {
  check(stoich::is_balanced(stoich::read_equation(e.complete_text)));
  check(e.net.empty() == e.net_text.empty());
  if (!e.net_text.empty()) check(stoich::is_balanced(stoich::read_equation(e.net_text)));
  check(stoich::is_balanced(stoich::read_equation(e.molecular.text)));
}

template <class Ask>
void check_ionic_answer(std::string_view text, Ask&& ask) {
  try {
    check_ionic(ask());
  } catch (const stoich::input_error& e) {
    // A worked-out product has no place in the text.
    if (!e.offset() && e.code() == stoich::errc::bad_value)
      return check(is_message(e.what(), e.reason()));
    check_input_error(e, text);
  } catch (const stoich::no_answer& e) {
    check_no_answer(e);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find('\n');
  const std::string_view text = input.substr(0, end);
  stoich::Equation equation;
  stoich::Balanced balanced;
  check_ionic_answer(text, [&] { return stoich::predict_precipitation(text); });
  try {
    equation = stoich::read_equation(text);
  } catch (const stoich::input_error& e) {
    check_input_error(e, text);
    return 0;
  }
  check_redox(equation);
  // Oxidation numbers: given, or refused as the formula alone not telling.
  try {
    const stoich::EquationOxidation o = stoich::oxidation_numbers(equation);
    check(o.species.size() == equation.terms.size() && o.electrons >= 0);
  } catch (const stoich::no_answer& e) {
    check(e.code() == stoich::errc::no_solution || e.code() == stoich::errc::overflow);
  }
  check_ionic_answer(text, [&] { return stoich::ionic_equation(equation); });
  try {
    balanced = stoich::balance(equation);
  } catch (const stoich::input_error& e) {
    check_input_error(e, text);
    return 0;
  } catch (const stoich::no_answer& e) {
    check_no_answer(e);
    return 0;
  }
  check_balanced(equation, balanced);

  std::vector<stoich::Amount> amounts;
  for (std::size_t start = end; start != std::string_view::npos && start < input.size();) {
    const std::size_t next = input.find('\n', start + 1);
    const std::string_view item = input.substr(start + 1, next - start - 1);
    try {
      amounts.push_back(stoich::read_amount(item));
    } catch (const stoich::input_error& e) {
      check_input_error(e, item);
      return 0;
    }
    start = next;
  }
  if (amounts.empty()) return 0;
  try {
    check_yield(stoich::yields(equation, amounts));
  } catch (const stoich::input_error& e) {
    // An amount at fault, named by its place among those given; or a species
    // whose amounts in the answer are beyond a double.
    if (e.code() == stoich::errc::bad_amount) {
      check(e.index().has_value() && *e.index() < amounts.size());
    } else {
      check(e.code() == stoich::errc::bad_value && e.names().size() == 1);
    }
    check(!e.offset().has_value() && is_message(e.what(), e.reason()));
  } catch (const stoich::no_answer& e) {
    // The coefficients as written are checked before any balancing, and
    // their totals may be beyond 127 bits where the balanced ones are not.
    check(e.code() == stoich::errc::overflow);
  }
  return 0;
}
