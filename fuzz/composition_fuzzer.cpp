// libFuzzer target for the reader of compositions ("C=40.0 H=6.71"): every
// text is either refused with stoich::input_error at an offset inside it, or
// read into shares of known elements, each a finite number and each symbol
// once, in the table it was read with. Anything else is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include <stoichiometry/composition.h>
#include <stoichiometry/element.h>
#include <stoichiometry/formula.h>
#include <stoichiometry/notation.h>
#include <stoichiometry/weights.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Both tables: each reading may take only the elements its table has.
  for (const stoich::WeightTable table :
       {stoich::WeightTable::standard, stoich::WeightTable::original}) {
    stoich::Composition shares;
    try {
      shares = stoich::read_composition(text, table);
    } catch (const stoich::input_error& e) {
      if (!e.offset() || *e.offset() > stoich::characters(text)) std::abort();
      continue;
    }
    std::set<std::string> seen;
    for (const stoich::Share& share : shares) {
      if (!stoich::atomic_weight(share.symbol, table)) std::abort();
      // out_of_range would escape: a finding
      if (table == stoich::WeightTable::original) Element::getWeight(share.symbol);
      if (!std::isfinite(share.value) || share.value < 0.0) std::abort();
      if (!seen.insert(share.symbol).second) std::abort();
    }
  }
  return 0;
}
