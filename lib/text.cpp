#include "text.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <system_error>

#include "notation_in.h"

namespace stoich::text {

std::string shown(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7f) return std::string("'") + c + "'";
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("byte 0x") + kHex[byte >> 4] + kHex[byte & 0xf];
}

std::string shown_at(std::string_view s, std::size_t i) {
  const detail::Decoded d = detail::decode(s, i);
  if (d.length < 2) return shown(s[i]);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string code;
  for (char32_t c = d.code; c != 0 || code.size() < 4; c >>= 4)
    code.insert(code.begin(), kHex[c & 0xF]);
  return "'" + std::string(s.substr(i, d.length)) + "' (U+" + code + ")";
}

NumberScan scan_number(std::string_view s, std::size_t i, bool trailing_point) {
  NumberScan r;
  const auto fail = [&](std::size_t at, std::string what) {
    r.fault = at;
    r.what = std::move(what);
    return r;
  };
  if (i == s.size()) return fail(i, "a missing number");
  if (!is_digit(s[i])) return fail(i, "an unexpected " + shown_at(s, i) + " where a number begins");
  while (i < s.size() && is_digit(s[i])) ++i;
  // The counts below keep `decimals` an int whatever the length of the text.
  int fraction = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if ((i == s.size() || !is_digit(s[i])) && !trailing_point)
      return fail(i - 1, "a decimal point with no digit after it");
    for (; i < s.size() && is_digit(s[i]); ++i) {
      if (++fraction > 1000) return fail(i, "too many decimals");
    }
  }
  int exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    const std::size_t at = i++;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size() || !is_digit(s[i])) return fail(at, "an exponent with no digits");
    for (; i < s.size() && is_digit(s[i]); ++i) {
      exponent = exponent * 10 + (s[i] - '0');
      if (exponent > 9999) return fail(at, "an exponent too large");
    }
    if (negative) exponent = -exponent;
  }
  r.end = i;
  r.decimals = fraction - exponent;
  return r;
}

std::string decimal_comma(std::string_view s, std::size_t begin, std::size_t end) {
  if (end + 1 >= s.size() || s[end] != ',' || !is_digit(s[end + 1])) return "";
  std::size_t after = end + 1;
  while (after < s.size() && is_digit(s[after])) ++after;
  return "a decimal comma: write " + std::string(s.substr(begin, end - begin)) + "." +
         std::string(s.substr(end + 1, after - end - 1));
}

bool to_double(std::string_view number, double& value) {
#if defined(__cpp_lib_to_chars)
  const auto r = std::from_chars(number.data(), number.data() + number.size(), value);
  return r.ec == std::errc();
#else
  // Without from_chars the C library reads it; the programs of this project
  // never change the C locale, so the point stays ".".
  const std::string copy(number);
  errno = 0;
  value = std::strtod(copy.c_str(), nullptr);
  return errno != ERANGE;
#endif
}

}  // namespace stoich::text
