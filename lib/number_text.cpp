#include "number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace stoich {

namespace {

__extension__ typedef unsigned __int128 U128;

std::string printf_fixed(double x, int decimals) {
  const int n = std::snprintf(nullptr, 0, "%.*f", decimals, x);
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(&out[0], out.size(), "%.*f", decimals, x);
  out.pop_back();
  return out;
}

}  // namespace

char* fixed_to(char* out, double x, int decimals) {
  // Below 2^53 and to at most 17 decimals, the exact value times 10^decimals
  // fits in 128 bits: rounding it to a whole number, half to even, is what
  // printf does, with integers only, so it is fast and needs no support for
  // floating point in the C++ library.
  constexpr int kMaxDecimals = 17;
  if (!std::isfinite(x) || decimals < 0 || decimals > kMaxDecimals || std::fabs(x) >= 0x1p53) {
    const std::string text = printf_fixed(x, decimals);
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
  // |x| = mantissa / 2^shift exactly, from the bits: shift >= 0 below 2^53.
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int shift = 1074;  // subnormals and zero
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
    shift = 1075 - biased;
  }
  std::uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const U128 scaled = static_cast<U128>(mantissa) * scale;  // < 2^110
  U128 whole = 0;
  if (shift == 0) {
    whole = scaled;
  } else if (shift < 128) {
    whole = scaled >> shift;
    const U128 rest = scaled - (whole << shift);
    const U128 half = static_cast<U128>(1) << (shift - 1);
    if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  }
  // The digits of `whole`, at least decimals + 1 of them, with the point
  // before the last `decimals`.
  char digits[48];
  char* end = digits + sizeof digits;
  char* p = end;
  // 64-bit division where the number allows it: 128-bit division is a call.
  auto small = static_cast<std::uint64_t>(whole);
  if (whole >> 64 != 0) {
    constexpr std::uint64_t kTen19 = 10000000000000000000u;
    small = static_cast<std::uint64_t>(whole / kTen19);
    auto low = static_cast<std::uint64_t>(whole % kTen19);
    for (int i = 0; i < 19; ++i, low /= 10) *--p = static_cast<char>('0' + low % 10);
  }
  do {
    *--p = static_cast<char>('0' + small % 10);
    small /= 10;
  } while (small != 0 || end - p <= decimals);
  if (std::signbit(x)) *out++ = '-';
  const auto integral = static_cast<std::size_t>(end - p - decimals);
  std::memcpy(out, p, integral);
  out += integral;
  if (decimals > 0) {
    *out++ = '.';
    std::memcpy(out, end - decimals, static_cast<std::size_t>(decimals));
    out += decimals;
  }
  return out;
}

std::string fixed(double x, int decimals) {
  if (decimals < 0 || decimals > 17) return printf_fixed(x, decimals);
  char text[kFixedMax];
  return std::string(text, fixed_to(text, x, decimals));
}

std::string shortest(double x) {
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, x).ptr);
}

std::string general6(double x) {
  char buf[32];
  return std::string(buf,
                     std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 6).ptr);
}

}  // namespace stoich
