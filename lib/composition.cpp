// Compositions by mass as text: "C=40.0 H=6.71 O=53.28".
#include "composition.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "element.h"
#include "formula.h"

using namespace std;

namespace stoich {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

string shown(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7f) return string("'") + c + "'";
  static constexpr char kHex[] = "0123456789ABCDEF";
  return string("byte 0x") + kHex[byte >> 4] + kHex[byte & 0xf];
}

// The end of the number that starts at `i`, by the grammar of the header;
// `decimals` gets the place of its last digit. On a fault, `fault` gets its
// offset and the return value is empty.
struct Scan {
  size_t end = 0;
  int decimals = 0;
  size_t fault = string_view::npos;
  string what;
};

Scan scan_number(string_view s, size_t i) {
  Scan r;
  const auto fail = [&](size_t at, string what) {
    r.fault = at;
    r.what = std::move(what);
    return r;
  };
  if (i == s.size()) return fail(i, "a missing number");
  if (!is_digit(s[i])) return fail(i, "an unexpected " + shown(s[i]) + " where a number begins");
  while (i < s.size() && is_digit(s[i])) ++i;
  int fraction = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (i == s.size() || !is_digit(s[i]))
      return fail(i - 1, "a decimal point with no digit after it");
    for (; i < s.size() && is_digit(s[i]); ++i) {
      if (++fraction > 1000) return fail(i, "too many decimals");
    }
  }
  int exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    const size_t at = i++;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size() || !is_digit(s[i])) return fail(at, "an exponent with no digits");
    for (; i < s.size() && is_digit(s[i]); ++i) {
      exponent = exponent * 10 + (s[i] - '0');
      if (exponent > 9999) return fail(at, "an exponent too large");
    }
    if (negative) exponent = -exponent;
  }
  if (i < s.size()) return fail(i, "an unexpected " + shown(s[i]) + " in the number");
  r.end = i;
  r.decimals = fraction - exponent;
  return r;
}

// The double nearest to the decimal text, which scan_number has accepted;
// the same in every locale.
double to_double(string_view text, bool& in_range) {
#if defined(__cpp_lib_to_chars)
  double value = 0.0;
  const auto r = from_chars(text.data(), text.data() + text.size(), value);
  in_range = r.ec == errc();
  return value;
#else
  // Without from_chars the C library reads it; the programs of this project
  // never change the C locale, so the point stays ".".
  const string copy(text);
  errno = 0;
  const double value = strtod(copy.c_str(), nullptr);
  in_range = errno != ERANGE;
  return value;
#endif
}

}  // namespace

bool well_formed_number(string_view text) {
  return !text.empty() && scan_number(text, 0).fault == string_view::npos;
}

Share read_share(string_view item, const string& routine) {
  if (item.empty()) throw parse_error(routine, 0, "an empty share: write SYMBOL=NUMBER");
  const size_t equals = item.find('=');
  if (equals == string_view::npos) {
    throw parse_error(routine, item.size(),
                      "no '=' after \"" + string(item) + "\": write SYMBOL=NUMBER, as C=40.0");
  }
  if (equals == 0) throw parse_error(routine, 0, "a share with no element symbol before '='");
  const string symbol(item.substr(0, equals));
  try {
    Element::getWeight(symbol);
  } catch (const out_of_range&) {
    throw parse_error(routine, 0, "unknown element symbol \"" + symbol + "\"");
  }
  const Scan scan = scan_number(item, equals + 1);
  if (scan.fault != string_view::npos) throw parse_error(routine, scan.fault, scan.what);
  bool in_range = true;
  const double value = to_double(item.substr(equals + 1), in_range);
  if (!in_range || !isfinite(value)) {
    throw parse_error(routine, equals + 1, "a number too large or too small for a double");
  }
  return Share{symbol, value, scan.decimals};
}

vector<Share> read_composition(string_view text, const string& routine) {
  vector<Share> shares;
  vector<size_t> starts;
  size_t i = 0;
  while (true) {
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i == text.size()) break;
    const size_t start = i;
    while (i < text.size() && !is_blank(text[i])) ++i;
    try {
      shares.push_back(read_share(text.substr(start, i - start), routine));
    } catch (const parse_error& e) {
      throw parse_error(routine, start + e.offset(), e.reason());
    }
    for (size_t k = 0; k + 1 < shares.size(); ++k) {
      if (shares[k].symbol == shares.back().symbol) {
        throw parse_error(routine, start,
                          shares.back().symbol + " is given twice, first at position " +
                              to_string(starts[k] + 1));
      }
    }
    starts.push_back(start);
  }
  if (shares.empty()) throw parse_error(routine, 0, "no shares: write SYMBOL=NUMBER ...");
  return shares;
}

map<string, double> share_map(const vector<Share>& shares) {
  map<string, double> out;
  for (const Share& s : shares) out.emplace(s.symbol, s.value);
  return out;
}

}  // namespace stoich
