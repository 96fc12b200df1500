#ifndef STOICHIOMETRY_EQUATION_IN_H
#define STOICHIOMETRY_EQUATION_IN_H

// What the equation's reader, its balancing and its amounts share: how they
// refuse, the exact integers of the elimination and the counts it works on.
// Internal.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <stoichiometry/equation.h>
#include <stoichiometry/error.h>

namespace stoich::equation_detail {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// Refusals. Every error of the equation's sources is raised by refuse:
// input_error for what the caller got wrong, no_answer for an equation
// without a single balanced form. The formula reader's errors keep their own
// type and code, so that overflow here is always the answer's.

inline bool is_input_code(errc code) {
  return code == errc::syntax || code == errc::unknown_element || code == errc::bad_value ||
         code == errc::duplicate || code == errc::bad_amount;
}

inline error_details at(std::size_t offset) { return error_details{offset, {}, {}}; }
inline error_details naming(std::vector<std::string> names) {
  return error_details{{}, std::move(names), {}};
}
inline error_details amount_at(std::size_t index) { return error_details{{}, {}, index}; }

// Inlined where it is called: a frame less for the exception to unwind.
[[noreturn, gnu::always_inline]] inline void refuse(errc code, std::string reason,
                                                    error_details details = {}) {
  if (is_input_code(code)) throw input_error(code, std::move(reason), std::move(details));
  throw no_answer(code, std::move(reason), std::move(details));
}

// Exact integers for the elimination. Every value stays within +-kMax, so
// that negation and magnitudes never overflow; a result beyond that is an
// overflow, never a wrapped value.

__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UWide;

constexpr Wide kMax = static_cast<Wide>(~static_cast<UWide>(0) >> 1);
constexpr Wide kInt64Max = std::numeric_limits<std::int64_t>::max();

inline UWide magnitude(Wide v) { return v < 0 ? static_cast<UWide>(-v) : static_cast<UWide>(v); }

inline bool fits_int64(Wide v) { return v >= -kInt64Max && v <= kInt64Max; }

// A matrix of exact integers, row-major: the signed counts of an equation,
// and the working of the elimination on them.
template <class Int>
struct Matrix {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<Int> a;

  Int& at(std::size_t r, std::size_t c) { return a[r * cols + c]; }
  Int at(std::size_t r, std::size_t c) const { return a[r * cols + c]; }
};

// A solution: its entries other than 0, as (column, value) in column order.
// Each has at most rank + 1 of them, so that a basis stays linear in size.
using Solution = std::vector<std::pair<std::size_t, Wide>>;

// The signed counts of every element (in order of first appearance) and, last
// and where a species is charged, of the charge: one row each, one column per
// term, reactants positive and products negative, so that the coefficients
// that balance are the vectors x > 0 with rows . x = 0.
Matrix<Wide> count_matrix(const Equation& eq, bool with_charge);

// A basis of the coefficients that conserve every row of `counts`.
std::vector<Solution> solve(const Matrix<Wide>& counts);

// Whether rows . x = 0 for every element and the charge, in the counts of
// `eq` as count_matrix made them with the charge.
bool conserves(const Equation& eq, const Matrix<Wide>& counts, const std::vector<std::int64_t>& x);

// The coefficients as written, 1 where none is written.
std::vector<std::int64_t> written_coefficients(const Equation& eq);

// balance, on counts already made.
Balanced balance_counts(const Equation& eq, const Matrix<Wide>& counts);

// The coefficients that yields works with: as written where they balance,
// else those that balance finds.
Balanced coefficients_used(const Equation& eq);

// Where the atoms allow several reactions: the one that the half-reactions
// give (see redox.h), with the note that says so; none where no pairing of
// them decides.
struct Paired {
  std::vector<std::int64_t> coefficients;
  std::string note;
};
std::optional<Paired> paired_coefficients(const Equation& eq);

}  // namespace stoich::equation_detail

#endif  // STOICHIOMETRY_EQUATION_IN_H
