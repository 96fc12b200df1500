#ifndef STOICHIOMETRY_NUMBER_TEXT_PORTABLE_H
#define STOICHIOMETRY_NUMBER_TEXT_PORTABLE_H

// The texts of number_text.h built from the C library's correctly rounded
// printf and strtod, for standard libraries without std::to_chars for
// doubles (Emscripten's libc++). Byte for byte the same as the ordinary path,
// in every locale. The library's own functions use these where to_chars is
// missing, or everywhere when built with STOICHIOMETRY_PORTABLE_NUMBER_TEXT;
// the tests compare the two. Not installed: callers use number_text.h.
#include <string>

namespace stoich::portable {

std::string fixed(double x, int decimals);
std::string shortest(double x);
std::string general6(double x);

}  // namespace stoich::portable

#endif  // STOICHIOMETRY_NUMBER_TEXT_PORTABLE_H
