// libFuzzer target for the InChI reader: every text is either refused with
// stoich::input_error, its place inside the text (none only for the empty
// one) and the message "at position N: REASON", or read; what is read has
// only counts of at least 1, and its Hill formula reads back as the same
// species. The first byte picks the table of weights. Anything else
// (another exception, a crash, a sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <stoichiometry/error.h>
#include <stoichiometry/formula.h>
#include <stoichiometry/inchi.h>
#include <stoichiometry/notation.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const stoich::WeightTable table =
      data[0] % 2 == 0 ? stoich::WeightTable::original : stoich::WeightTable::standard;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    const stoich::Species s = stoich::read_inchi(text, table);
    for (const auto& entry : s.counts) {
      if (entry.second == 0) std::abort();
    }
    if (!s.counts.empty()) {
      const stoich::Species again = stoich::read_species(stoich::hill_formula(s), table);
      if (again.counts != s.counts || again.charge != s.charge) std::abort();
    }
  } catch (const stoich::input_error& e) {
    if (e.reason().empty()) std::abort();
    if (!e.offset()) {
      if (!text.empty() || std::string(e.what()) != e.reason()) std::abort();
    } else {
      if (*e.offset() > stoich::characters(text)) std::abort();
      if (e.what() != "at position " + std::to_string(*e.offset() + 1) + ": " + e.reason())
        std::abort();
    }
  }
  return 0;
}
