// Arithmetic on species: sums, differences and multiples of formulas, each
// count and charge checked against its range.
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include <stoichiometry/error.h>
#include <stoichiometry/formula.h>

namespace stoich {

namespace {

[[noreturn]] void refuse(errc code, std::string reason) {
  throw input_error(code, std::move(reason));
}

std::int64_t checked_charge(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum))
    refuse(errc::overflow, "the charge would be beyond the range of int64");
  return sum;
}

}  // namespace

Species add_species(const Species& a, const Species& b) {
  Species s = a;
  for (const auto& [symbol, count] : b.counts) {
    std::uint64_t& total = s.counts[symbol];
    if (__builtin_add_overflow(total, count, &total)) {
      refuse(errc::overflow, "the count of " + symbol + " would be beyond 2^64 - 1");
    }
  }
  s.charge = checked_charge(a.charge, b.charge);
  return s;
}

Species subtract_species(const Species& a, const Species& b) {
  Species s = a;
  for (const auto& [symbol, count] : b.counts) {
    const auto at = s.counts.find(symbol);
    const std::uint64_t have = at == s.counts.end() ? 0 : at->second;
    if (have < count) {
      refuse(errc::bad_value, hill_formula(a) + " holds " + std::to_string(have) + " " + symbol +
                                  ", fewer than the " + std::to_string(count) + " of " +
                                  hill_formula(b));
    }
    if (have == count) {
      s.counts.erase(at);
    } else {
      at->second = have - count;
    }
  }
  if (b.charge == std::numeric_limits<std::int64_t>::min()) {
    refuse(errc::overflow, "the charge would be beyond the range of int64");
  }
  s.charge = checked_charge(a.charge, -b.charge);
  if (s.counts.empty() && s.charge == 0)
    refuse(errc::bad_value, "nothing is left of " + hill_formula(a));
  return s;
}

Species multiply_species(const Species& a, std::uint64_t times) {
  if (times == 0)
    refuse(errc::bad_value, "a formula can be multiplied by a whole number from 1 on");
  Species s = a;
  for (auto& [symbol, count] : s.counts) {
    if (__builtin_mul_overflow(count, times, &count)) {
      refuse(errc::overflow, "the count of " + symbol + " would be beyond 2^64 - 1");
    }
  }
  // Past int64's range, times fits no charge but 0.
  const bool wide = times > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if ((wide && a.charge != 0) ||
      (!wide && __builtin_mul_overflow(a.charge, static_cast<std::int64_t>(times), &s.charge))) {
    refuse(errc::overflow, "the charge would be beyond the range of int64");
  }
  return s;
}

}  // namespace stoich
