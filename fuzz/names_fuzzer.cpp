// libFuzzer target for names: every text is either refused with
// stoich::input_error, its place inside the text and the message "at
// position N: REASON", or read as a formula that the formula reader takes,
// and one that has a name again gives that formula back when named. A
// formula is named or not, and never raises but for text that is not one.
// Anything else (another exception, a crash, a sanitizer report) is a
// finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include <stoichiometry/error.h>
#include <stoichiometry/formula.h>
#include <stoichiometry/names.h>
#include <stoichiometry/notation.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const std::string formula = stoich::formula_of_name(text);
    stoich::read_species(formula, stoich::WeightTable::standard);
    if (const std::optional<std::string> name = stoich::name_of_formula(formula)) {
      if (stoich::formula_of_name(*name) != formula &&
          stoich::element_counts(stoich::formula_of_name(*name), stoich::WeightTable::standard) !=
              stoich::element_counts(formula, stoich::WeightTable::standard)) {
        std::abort();
      }
    }
  } catch (const stoich::input_error& e) {
    if (e.reason().empty()) std::abort();
    if (e.offset()) {
      if (*e.offset() > stoich::characters(text)) std::abort();
      if (e.what() != "at position " + std::to_string(*e.offset() + 1) + ": " + e.reason())
        std::abort();
    }
  }
  try {
    const std::optional<std::string> name = stoich::name_of_formula(text);
    if (name &&
        stoich::element_counts(stoich::formula_of_name(*name), stoich::WeightTable::standard) !=
            stoich::read_species(text, stoich::WeightTable::standard).counts) {
      std::abort();
    }
  } catch (const stoich::input_error&) {
  }
  return 0;
}
