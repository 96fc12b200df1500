#include "number_text.h"

#include <charconv>
#include <cstdio>
#include <system_error>

namespace stoich {

std::string fixed(double x, int decimals) {
  char buf[400];
  const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
  return std::string(buf, static_cast<std::size_t>(n));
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
