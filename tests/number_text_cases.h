#ifndef STOICHIOMETRY_TESTS_NUMBER_TEXT_CASES_H
#define STOICHIOMETRY_TESTS_NUMBER_TEXT_CASES_H

// Values whose texts must come out the same on every platform, and a digest
// of those texts. The native tests compute the digest with std::to_chars and
// with the portable path; the WebAssembly build computes it with the C
// library it has, and both must give kNumberTextDigest.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace number_text_cases {

inline double from_bits(std::uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// Powers of ten and of two with their neighbours, subnormals, the largest
// values, random bit patterns and short decimals at every scale. Only the
// raw output of mt19937_64 is used: the standard fixes it to the bit, but not
// its distributions.
inline std::vector<double> values() {
  std::vector<double> out;
  for (int e = -323; e <= 308; ++e) {
    const double p = std::strtod(("1e" + std::to_string(e)).c_str(), nullptr);
    out.insert(out.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY), -p});
  }
  for (int e = -1074; e <= 1023; ++e) {
    const double p = std::ldexp(1.0, e);
    out.insert(out.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY)});
  }
  for (std::uint64_t bits = 1; bits < 1000; ++bits) out.push_back(from_bits(bits));
  out.insert(out.end(), {0.0, -0.0, from_bits(0x000fffffffffffffu), from_bits(0x7fefffffffffffffu),
                         INFINITY, -INFINITY});
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 100000; ++i) {
    const double x = from_bits(random());
    if (!std::isnan(x)) out.push_back(x);
  }
  for (int i = 0; i < 50000; ++i) {
    const std::uint64_t r = random();
    const std::string text = std::to_string(r % 9999999 + 1) + "e" +
                             std::to_string(static_cast<int>((r >> 32) % 61) - 30);
    out.push_back(std::strtod(text.c_str(), nullptr));
  }
  return out;
}

// FNV-1a, 64 bits.
inline void mix(std::uint64_t& h, const std::string& s) {
  for (const char c : s) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3u;
  }
  h ^= '\n';
  h *= 0x100000001b3u;
}

// The digest of shortest, general6, fixed to 3 and fixed to 17 decimals of
// every value, by the functions given.
template <class Shortest, class General6, class Fixed>
std::uint64_t digest(Shortest shortest, General6 general6, Fixed fixed) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (const double x : values()) {
    mix(h, shortest(x));
    mix(h, general6(x));
    mix(h, fixed(x, 3));
    mix(h, fixed(x, 17));
  }
  return h;
}

inline constexpr std::uint64_t kNumberTextDigest = 0x8098cb8835151ce2u;

}  // namespace number_text_cases

#endif  // STOICHIOMETRY_TESTS_NUMBER_TEXT_CASES_H
