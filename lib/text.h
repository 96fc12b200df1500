#ifndef STOICHIOMETRY_TEXT_H
#define STOICHIOMETRY_TEXT_H

// What the readers of text share: character classes, how a byte is named in
// a message, and the grammar of decimal numbers. Internal to the library.
#include <cstddef>
#include <string>
#include <string_view>

namespace stoich::text {

inline bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A byte as a message names it: 'x' when printable ASCII, else byte 0xNN.
std::string shown(char c);
// The character at `s[i]` as a message names it: as shown() does a byte,
// and a character of UTF-8 beyond ASCII with its code point, '→' (U+2192).
std::string shown_at(std::string_view s, std::size_t i);

// A number by the grammar digits, optionally a point and more digits,
// optionally an exponent (e or E, an optional sign, digits), as it starts at
// `begin`: where it ends, or where and what its fault is. With
// `trailing_point` a point may end the digits ("280.", as textbooks mark the
// zeros of a whole number as significant).
struct NumberScan {
  std::size_t end = 0;
  // The place of the last digit written: the number is given to within half
  // of 10^-decimals.
  int decimals = 0;
  std::size_t fault = std::string_view::npos;  // npos when there is none
  std::string what;
};
NumberScan scan_number(std::string_view s, std::size_t begin, bool trailing_point = false);

// Where a number that scan_number read up to `end` goes on with a comma and a
// digit, the message that names it as a decimal comma ("a decimal comma:
// write 1.5"), counting from `begin`; empty otherwise.
std::string decimal_comma(std::string_view s, std::size_t begin, std::size_t end);

// The double nearest to a number that scan_number accepted, the same in every
// locale; false when it is beyond the range of a double.
bool to_double(std::string_view number, double& value);

}  // namespace stoich::text

#endif  // STOICHIOMETRY_TEXT_H
