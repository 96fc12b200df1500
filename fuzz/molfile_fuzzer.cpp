// libFuzzer target for the molfile and SD file reader: every text gives
// records, each either with a species of counts of at least 1 whose Hill
// formula reads back as the same species, or with a fault on a line of the
// text and a reason. The first byte picks the table of weights and whether
// an id field is asked for. Anything else (an exception, a crash, a
// sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <stoichiometry/formula.h>
#include <stoichiometry/molfile.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const stoich::WeightTable table =
      data[0] % 2 == 0 ? stoich::WeightTable::original : stoich::WeightTable::standard;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t lines = 1;
  for (const char c : text) lines += c == '\n';
  const std::vector<stoich::MolRecord> records =
      stoich::read_sdf(text, table, data[0] % 4 >= 2 ? "ID" : "");
  for (std::size_t k = 0; k < records.size(); ++k) {
    const stoich::MolRecord& r = records[k];
    if (r.number != k + 1 || r.line < 1 || r.line > lines) std::abort();
    if (!r.species) {
      if (r.fault.empty() || r.fault_line < r.line || r.fault_line > lines + 1) std::abort();
      continue;
    }
    for (const auto& entry : r.species->counts) {
      if (entry.second == 0) std::abort();
    }
    const stoich::Species again = stoich::read_species(stoich::hill_formula(*r.species), table);
    if (again.counts != r.species->counts || again.charge != r.species->charge) std::abort();
  }
  return 0;
}
