// Chemical equations: exact balancing. Nothing here writes anything.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <stoichiometry/equation.h>
#include <stoichiometry/error.h>
#include <stoichiometry/formula.h>

#include "equation_in.h"

namespace stoich {
namespace equation_detail {

namespace {

// False where a x b lies beyond +-kMax.
bool mul(Wide a, Wide b, Wide& out) {
  if (fits_int64(a) && fits_int64(b)) {  // below 2^126: the common case
    out = a * b;
    return true;
  }
  if (a == 0 || b == 0) {
    out = 0;
    return true;
  }
  if (magnitude(a) > static_cast<UWide>(kMax) / magnitude(b)) return false;
  out = a * b;
  return true;
}

bool sub(Wide a, Wide b, Wide& out) { return !__builtin_sub_overflow(a, b, &out) && out >= -kMax; }

bool add(Wide a, Wide b, Wide& out) { return !__builtin_add_overflow(a, b, &out) && out >= -kMax; }

UWide gcd_of(UWide a, UWide b) {
  while (b != 0) {
    if ((a >> 64) == 0 && (b >> 64) == 0) {
      // Hardware division for the usual small values.
      std::uint64_t x = static_cast<std::uint64_t>(a), y = static_cast<std::uint64_t>(b);
      while (y != 0) {
        const std::uint64_t r = x % y;
        x = y;
        y = r;
      }
      return x;
    }
    const UWide r = a % b;
    a = b;
    b = r;
  }
  return a;
}

std::string wide_text(Wide v) {
  UWide m = magnitude(v);
  char digits[48];
  char* p = digits + sizeof digits;
  do {
    *--p = static_cast<char>('0' + static_cast<int>(m % 10));
    m /= 10;
  } while (m != 0);
  if (v < 0) *--p = '-';
  return std::string(p, digits + sizeof digits);
}
// The elements of an equation, one for each row of its counts, in order of
// first appearance.
std::vector<std::string_view> row_symbols(const Equation& eq) {
  // A linear search is quicker than a map for the few elements of an
  // equation (and its labelled isotopes, each a row of its own).
  std::vector<std::string_view> symbols;
  for (const Term& t : eq.terms) {
    for (const auto& entry : t.species.counts) {
      if (std::find(symbols.begin(), symbols.end(), entry.first) == symbols.end()) {
        symbols.push_back(entry.first);
      }
    }
  }
  return symbols;
}

bool is_charged(const Equation& eq) {
  return std::any_of(eq.terms.begin(), eq.terms.end(),
                     [](const Term& t) { return t.species.charge != 0; });
}

}  // namespace

// The signed counts of every element (in the order of row_symbols) and, last
// and where a species is charged, of the charge: one row each, one column per
// term, reactants positive and products negative, so that the coefficients
// that balance are the vectors x > 0 with rows . x = 0.
Matrix<Wide> count_matrix(const Equation& eq, bool with_charge) {
  std::vector<std::string_view> symbols;
  std::vector<std::size_t> rows_of_counts;  // the row of each count, term by term
  for (const Term& t : eq.terms) {
    for (const auto& entry : t.species.counts) {
      const auto found = std::find(symbols.begin(), symbols.end(), std::string_view(entry.first));
      rows_of_counts.push_back(static_cast<std::size_t>(found - symbols.begin()));
      if (found == symbols.end()) symbols.push_back(entry.first);
    }
  }
  const bool charge_row = with_charge && is_charged(eq);
  Matrix<Wide> m;
  m.rows = symbols.size() + (charge_row ? 1 : 0);
  m.cols = eq.terms.size();
  m.a.assign(m.rows * m.cols, 0);
  std::size_t next = 0;
  for (std::size_t c = 0; c < m.cols; ++c) {
    const Term& t = eq.terms[c];
    const Wide sign = t.side == Side::reactant ? 1 : -1;
    for (const auto& entry : t.species.counts) {
      m.at(rows_of_counts[next++], c) = sign * static_cast<Wide>(entry.second);
    }
    if (charge_row) m.at(m.rows - 1, c) = sign * t.species.charge;
  }
  return m;
}

namespace {

// What row `r` of count_matrix(eq, true) stands for, in words.
std::string row_name(const Equation& eq, std::size_t r) {
  const std::vector<std::string_view> symbols = row_symbols(eq);
  if (r < symbols.size()) return "the total of " + std::string(symbols[r]);
  return "the total charge";
}

// How the elimination reckons, first in 64-bit integers, which are several
// times quicker, and again in 128-bit ones when those overflow.
struct Narrow {
  using Int = std::int64_t;
  struct Overflow {};  // retry wider
  static bool mul(Int a, Int b, Int& out) {
    return !__builtin_mul_overflow(a, b, &out) && out != std::numeric_limits<Int>::min();
  }
  static bool sub(Int a, Int b, Int& out) {
    return !__builtin_sub_overflow(a, b, &out) && out != std::numeric_limits<Int>::min();
  }
  static std::uint64_t magnitude(Int v) {
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  }
  static std::uint64_t gcd(std::uint64_t a, std::uint64_t b) { return std::gcd(a, b); }
  [[noreturn]] static void overflow() { throw Overflow{}; }
};

struct Broad {
  using Int = Wide;
  static bool mul(Int a, Int b, Int& out) { return equation_detail::mul(a, b, out); }
  static bool sub(Int a, Int b, Int& out) { return equation_detail::sub(a, b, out); }
  static UWide magnitude(Int v) { return equation_detail::magnitude(v); }
  static UWide gcd(UWide a, UWide b) { return gcd_of(a, b); }
  [[noreturn]] static void overflow() {
    refuse(errc::overflow, "the working numbers grow beyond 127 bits");
  }
};

// The row from `rank` on with the smallest entry other than 0 in `col`, or
// kNone. The smallest pivot keeps the growth of the numbers down.
template <class A>
std::size_t pivot_row(const Matrix<typename A::Int>& m, std::size_t rank, std::size_t col) {
  std::size_t best = kNone;
  for (std::size_t r = rank; r < m.rows; ++r) {
    if (m.at(r, col) != 0 &&
        (best == kNone || A::magnitude(m.at(r, col)) < A::magnitude(m.at(best, col)))) {
      best = r;
    }
  }
  return best;
}

// Row r becomes a whole combination of itself and the pivot row with 0 in
// the pivot's column, divided by the greatest common divisor of its entries.
template <class A>
void clear_entry(Matrix<typename A::Int>& m, std::size_t r, std::size_t pivot_r, std::size_t col) {
  using Int = typename A::Int;
  const Int pivot = m.at(pivot_r, col);
  const Int entry = m.at(r, col);
  const Int g = static_cast<Int>(A::gcd(A::magnitude(pivot), A::magnitude(entry)));
  const Int keep = pivot / g, take = entry / g;
  const Int* const pivots = &m.a[pivot_r * m.cols];
  Int* const row = &m.a[r * m.cols];
  auto row_gcd = A::magnitude(0);
  for (std::size_t c = 0; c < m.cols; ++c) {
    Int x, y;
    if (!A::mul(row[c], keep, x) || !A::mul(pivots[c], take, y) || !A::sub(x, y, row[c])) {
      A::overflow();
    }
    if (row_gcd != 1) row_gcd = A::gcd(row_gcd, A::magnitude(row[c]));
  }
  if (row_gcd > 1) {
    for (std::size_t c = 0; c < m.cols; ++c) row[c] /= static_cast<Int>(row_gcd);
  }
}

// Reduced row echelon form, fraction-free: each step replaces a row by a
// whole combination of it and the pivot row, then divides it by the greatest
// common divisor of its entries, which keeps the numbers as small as they
// can be. Returns the pivot column of each of the first rank rows.
template <class A>
std::vector<std::size_t> eliminate(Matrix<typename A::Int>& m) {
  std::vector<std::size_t> pivots;
  std::size_t rank = 0;
  for (std::size_t col = 0; col < m.cols && rank < m.rows; ++col) {
    const std::size_t best = pivot_row<A>(m, rank, col);
    if (best == kNone) continue;
    if (best != rank) {
      std::swap_ranges(m.a.begin() + static_cast<std::ptrdiff_t>(best * m.cols),
                       m.a.begin() + static_cast<std::ptrdiff_t>((best + 1) * m.cols),
                       m.a.begin() + static_cast<std::ptrdiff_t>(rank * m.cols));
    }
    for (std::size_t r = 0; r < m.rows; ++r) {
      if (r != rank && m.at(r, col) != 0) clear_entry<A>(m, r, rank, col);
    }
    pivots.push_back(col);
    ++rank;
  }
  return pivots;
}

// The solution with free column `f` and every other free column 0: greatest
// common divisor 1, and a positive entry at `f`. `num` and `den` are room
// for one entry per pivot.
template <class A>
Solution free_solution(const Matrix<typename A::Int>& m, const std::vector<std::size_t>& pivots,
                       std::size_t f, std::vector<typename A::Int>& num,
                       std::vector<typename A::Int>& den) {
  using Int = typename A::Int;
  // x[pivot k] / x[f] = -a[k][f] / a[k][pivot k], each reduced; x[f] is the
  // least common multiple of the denominators.
  Int lcm = 1;
  for (std::size_t k = 0; k < pivots.size(); ++k) {
    Int n = -m.at(k, f), d = m.at(k, pivots[k]);
    if (d < 0) n = -n, d = -d;
    const Int g = n == 0 ? d : static_cast<Int>(A::gcd(A::magnitude(n), A::magnitude(d)));
    num[k] = n / g;
    den[k] = d / g;
    const Int step = den[k] / static_cast<Int>(A::gcd(A::magnitude(lcm), A::magnitude(den[k])));
    if (!A::mul(lcm, step, lcm)) A::overflow();
  }
  Solution x{{f, lcm}};
  auto g = A::magnitude(lcm);
  for (std::size_t k = 0; k < pivots.size(); ++k) {
    if (num[k] == 0) continue;
    Int v;
    if (!A::mul(num[k], lcm / den[k], v)) A::overflow();
    x.emplace_back(pivots[k], v);
    g = A::gcd(g, A::magnitude(v));
  }
  if (g > 1) {
    for (auto& entry : x) entry.second /= static_cast<Wide>(g);
  }
  std::sort(x.begin(), x.end());
  return x;
}

// A basis of the solutions of a matrix in reduced row echelon form, one
// vector for each free column.
template <class A>
std::vector<Solution> null_space(const Matrix<typename A::Int>& m,
                                 const std::vector<std::size_t>& pivots) {
  std::vector<bool> is_pivot(m.cols, false);
  for (const std::size_t c : pivots) is_pivot[c] = true;
  std::vector<Solution> basis;
  std::vector<typename A::Int> num(pivots.size()), den(pivots.size());
  for (std::size_t f = 0; f < m.cols; ++f) {
    if (!is_pivot[f]) basis.push_back(free_solution<A>(m, pivots, f, num, den));
  }
  return basis;
}

template <class A>
std::vector<Solution> solve_in(const Matrix<Wide>& counts) {
  // Checked to fit, where narrower.
  Matrix<typename A::Int> m{counts.rows, counts.cols, {counts.a.begin(), counts.a.end()}};
  return null_space<A>(m, eliminate<A>(m));
}

}  // namespace

// A basis of the coefficients that conserve every row of `counts`.
std::vector<Solution> solve(const Matrix<Wide>& counts) {
  if (std::all_of(counts.a.begin(), counts.a.end(), fits_int64)) {
    try {
      return solve_in<Narrow>(counts);
    } catch (const Narrow::Overflow&) {
    }
  }
  return solve_in<Broad>(counts);
}

namespace {

// A reaction written from signed coefficients: a term with a negative one
// goes to the other side, after the terms written there; terms with 0 are
// left out.
std::string signed_text(const Equation& eq, const Solution& x) {
  std::string left, right;
  for (const bool moved : {false, true}) {
    for (const auto& [c, v] : x) {
      if ((v < 0) != moved) continue;
      const Term& t = eq.terms[c];
      std::string& out = (t.side == Side::reactant) != moved ? left : right;
      if (!out.empty()) out += " + ";
      if (magnitude(v) != 1) out += wide_text(magnitude(v)) + " ";
      out += t.text;
      if (!t.state.empty()) out += "(" + t.state + ")";
    }
  }
  return left + " " + eq.arrow + " " + right;
}

std::string listed(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k != 0) out += k + 1 == names.size() ? " and " : ", ";
    out += names[k];
  }
  return out;
}

}  // namespace

// Whether rows . x = 0 for every element and the charge, in the counts of
// `eq` as count_matrix made them with the charge.
bool conserves(const Equation& eq, const Matrix<Wide>& counts, const std::vector<std::int64_t>& x) {
  for (std::size_t r = 0; r < counts.rows; ++r) {
    Wide total = 0;
    for (std::size_t c = 0; c < counts.cols; ++c) {
      Wide term;
      if (!mul(counts.at(r, c), x[c], term) || !add(total, term, total)) {
        refuse(errc::overflow, row_name(eq, r) + " is beyond 127 bits");
      }
    }
    if (total != 0) return false;
  }
  return true;
}

std::vector<std::int64_t> written_coefficients(const Equation& eq) {
  std::vector<std::int64_t> written;
  written.reserve(eq.terms.size());
  for (const Term& t : eq.terms) written.push_back(t.coefficient == 0 ? 1 : t.coefficient);
  return written;
}

namespace {

// Why an equation has no single balanced form: what its no_answer says.
struct Diagnosis {
  errc code;
  std::string reason;
  std::vector<std::string> names;
};

// Why no coefficients but zeros balance the equation.
Diagnosis no_solution(const Equation& eq) {
  const bool charged = is_charged(eq);
  // Is it only the charge that cannot be conserved?
  if (charged && !solve(count_matrix(eq, false)).empty()) {
    return {errc::no_solution,
            "no solution: the elements can be conserved, but not together with the charge",
            {}};
  }
  return {errc::no_solution,
          "no solution: only coefficients of 0 conserve every element" +
              std::string(charged ? " and the charge" : ""),
          {}};
}

// The species that are 0 in every solution: they take no part.
std::vector<std::string> idle_species(const Equation& eq, const std::vector<Solution>& basis) {
  std::vector<bool> takes_part(eq.terms.size(), false);
  for (const Solution& x : basis) {
    for (const auto& entry : x) takes_part[entry.first] = true;
  }
  std::vector<std::string> idle;
  for (std::size_t c = 0; c < eq.terms.size(); ++c) {
    if (!takes_part[c]) idle.push_back(eq.terms[c].text);
  }
  return idle;
}

Diagnosis zero(std::vector<std::string> idle) {
  std::string reason =
      listed(idle) + " must have coefficient 0: " + (idle.size() == 1 ? "it takes" : "they take") +
      " no part in the reaction";
  return {errc::zero, std::move(reason), std::move(idle)};
}

// The one reaction, with mixed signs: the species on the wrong side.
Diagnosis wrong_side(const Equation& eq, Solution x) {
  // Flip whichever orientation moves fewer species, on a tie the one that
  // keeps the first species where it stands. Every species has an entry: none
  // is idle.
  const auto negatives =
      std::count_if(x.begin(), x.end(), [](const auto& entry) { return entry.second < 0; });
  const auto positives = static_cast<std::ptrdiff_t>(eq.terms.size()) - negatives;
  if (negatives > positives || (negatives == positives && x[0].second < 0)) {
    for (auto& entry : x) entry.second = -entry.second;
  }
  std::vector<std::string> moved;
  for (const auto& [c, v] : x) {
    if (v < 0) moved.push_back(eq.terms[c].text);
  }
  std::string reason = listed(moved) + (moved.size() == 1 ? " is" : " are") +
                       " on the wrong side: the reaction is " + signed_text(eq, x);
  return {errc::wrong_side, std::move(reason), std::move(moved)};
}

// Two or more independent reactions: each named, the first few in the reason.
Diagnosis several_reactions(const Equation& eq, const std::vector<Solution>& basis) {
  std::vector<std::string> reactions;
  for (const Solution& x : basis) reactions.push_back(signed_text(eq, x));
  constexpr std::size_t kShown = 4;
  std::string shown_reactions;
  for (std::size_t k = 0; k < reactions.size() && k < kShown; ++k) {
    if (k != 0) shown_reactions += k + 1 == reactions.size() ? " and " : ", ";
    shown_reactions += "\"" + reactions[k] + "\"";
  }
  if (reactions.size() > kShown) {
    shown_reactions += " and " + std::to_string(reactions.size() - kShown) + " more";
  }
  std::string reason = "several independent reactions: the equation combines " +
                       std::to_string(reactions.size()) + " of them, such as " + shown_reactions;
  return {errc::several_reactions, std::move(reason), std::move(reactions)};
}

// Where there is no single answer, why: no solution, a species that takes no
// part, the wrong side, or several reactions, in that order.
Diagnosis no_single_answer(const Equation& eq, const std::vector<Solution>& basis) {
  if (basis.empty()) return no_solution(eq);
  if (std::vector<std::string> idle = idle_species(eq, basis); !idle.empty()) {
    return zero(std::move(idle));
  }
  if (basis.size() == 1) return wrong_side(eq, basis[0]);
  return several_reactions(eq, basis);
}

// The one solution as int64 coefficients, every one positive; refused where
// one is beyond 2^63 - 1.
std::vector<std::int64_t> coefficients_of(const Equation& eq, const Solution& x) {
  std::vector<std::int64_t> coefficients;
  coefficients.reserve(x.size());
  std::vector<std::string> too_large;
  for (const auto& [c, v] : x) {
    if (v > kInt64Max) too_large.push_back(eq.terms[c].text);
    coefficients.push_back(static_cast<std::int64_t>(v > kInt64Max ? 0 : v));
  }
  if (!too_large.empty()) {
    const std::string reason = "the coefficient" + std::string(too_large.size() == 1 ? "" : "s") +
                               " of " + listed(too_large) + " would be beyond 2^63 - 1";
    refuse(errc::overflow, reason, naming(std::move(too_large)));
  }
  return coefficients;
}

}  // namespace

// balance, on counts already made.
Balanced balance_counts(const Equation& eq, const Matrix<Wide>& counts) {
  const std::vector<Solution> basis = solve(counts);
  if (basis.size() >= 2) {
    if (std::optional<Paired> paired = paired_coefficients(eq)) {
      Balanced out;
      out.coefficients = std::move(paired->coefficients);
      out.text = equation_text(eq, out.coefficients);
      out.note = std::move(paired->note);
      return out;
    }
  }
  // One solution, and with every entry positive: the free column's entry is,
  // so a negative entry means mixed signs, and a missing one a species that
  // takes no part.
  if (basis.size() != 1 || basis[0].size() != eq.terms.size() ||
      std::any_of(basis[0].begin(), basis[0].end(),
                  [](const auto& entry) { return entry.second < 0; })) {
    Diagnosis why = no_single_answer(eq, basis);
    refuse(why.code, std::move(why.reason), naming(std::move(why.names)));
  }
  const Solution& x = basis[0];
  Balanced out;
  out.coefficients = coefficients_of(eq, x);
  if (!conserves(eq, counts, out.coefficients)) {
    throw std::logic_error("the coefficients found do not balance " +
                           equation_text(eq, out.coefficients));
  }
  out.text = equation_text(eq, out.coefficients);
  return out;
}

// The coefficients that yields works with: as written where they balance,
// else those that balance finds.
Balanced coefficients_used(const Equation& eq) {
  const Matrix<Wide> counts = count_matrix(eq, true);
  std::vector<std::int64_t> written = written_coefficients(eq);
  if (!conserves(eq, counts, written)) return balance_counts(eq, counts);
  Balanced out;
  out.text = equation_text(eq, written);
  out.coefficients = std::move(written);
  return out;
}

}  // namespace equation_detail

using equation_detail::balance_counts;
using equation_detail::conserves;
using equation_detail::count_matrix;
using equation_detail::written_coefficients;

bool is_balanced(const Equation& equation) {
  return conserves(equation, count_matrix(equation, true), written_coefficients(equation));
}

std::string equation_text(const Equation& equation, const std::vector<std::int64_t>& coefficients) {
  std::string out;
  for (std::size_t c = 0; c < equation.terms.size(); ++c) {
    const Term& t = equation.terms[c];
    if (c != 0 && t.side == equation.terms[c - 1].side) {
      out += " + ";
    } else if (c != 0) {
      out.append(" ").append(equation.arrow).append(" ");
    }
    if (coefficients[c] != 1) out.append(std::to_string(coefficients[c])).append(" ");
    out += t.text;
    if (!t.state.empty()) out.append("(").append(t.state).append(")");
  }
  return out;
}

Balanced balance(const Equation& equation) {
  return balance_counts(equation, count_matrix(equation, true));
}

Balanced balance(std::string_view equation, WeightTable weights) {
  return balance(read_equation(equation, weights));
}

}  // namespace stoich
