// libFuzzer target for the reader of hydrates ("CuSO4.5H2O") and of the
// rest of a composition ("C=40.0 H=6.7 O=rest"): every text is refused with
// stoich::input_error (with an offset inside it where it has one) or read into
// a hydrate whose percent of water lies above 0 and at most 100, or shares whose rest
// is a positive finite number. Anything else is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <stoichiometry/composition.h>
#include <stoichiometry/empirical.h>
#include <stoichiometry/notation.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const stoich::HydrateWater h = stoich::hydrate_water(text);
    if (!(h.percent_water > 0.0 && h.percent_water <= 100.0) || h.x == 0) std::abort();
  } catch (const stoich::input_error& e) {
    if (e.offset() && *e.offset() > stoich::characters(text)) std::abort();
  }
  try {
    for (const stoich::Share& s : stoich::fill_rest(stoich::read_composition(text))) {
      if (s.rest && !(s.value > 0.0 && std::isfinite(s.value))) std::abort();
    }
  } catch (const stoich::input_error&) {
  }
  return 0;
}
