// libFuzzer target for the reader of a titration's unknown ("HCl=31.25mL@?",
// "HCl=?mL@0.100M", "KHP=?g"): every text is refused with stoich::input_error
// (at an offset inside it where it has one) or read into an unknown whose
// given value is a positive volume or molarity, or a unit of mass. Anything
// else is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <stoichiometry/amount.h>
#include <stoichiometry/error.h>
#include <stoichiometry/notation.h>
#include <stoichiometry/solution.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const stoich::Titrant t = stoich::read_titrant(text);
    switch (t.unknown) {
      case stoich::Titrant::Unknown::molarity:
        if (t.given.quantity != stoich::Quantity::volume || !(t.given.value > 0.0)) std::abort();
        break;
      case stoich::Titrant::Unknown::volume:
        if (t.given.quantity != stoich::Quantity::molarity || !(t.given.value > 0.0)) std::abort();
        if (!stoich::unit_scale(t.unit)) std::abort();
        break;
      case stoich::Titrant::Unknown::mass:
        if (!stoich::unit_scale(t.unit)) std::abort();
        break;
    }
  } catch (const stoich::input_error& e) {
    if (e.offset() && *e.offset() > stoich::characters(text)) std::abort();
  }
  return 0;
}
