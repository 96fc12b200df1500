// Structures read per second: short SMILES as databases hand them around,
// to their Species and to the Hill formula that stoich weighs.
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <stoichiometry/formula.h>
#include <stoichiometry/molfile.h>
#include <stoichiometry/smiles.h>

namespace {

constexpr const char* kShortSmiles[] = {
    "CCO",
    "CC(=O)O",
    "c1ccccc1",
    "Cn1cnc2c1c(=O)n(C)c(=O)n2C",
    "CC(=O)Oc1ccccc1C(=O)O",
    "OC[C@H]1OC(O)[C@H](O)[C@@H](O)[C@@H]1O",
    "[Na+].[Cl-]",
    "N[C@@H](Cc1ccccc1)C(=O)O",
    "CC(C)Cc1ccc(cc1)[C@@H](C)C(=O)O",
    "O=C(O)CC(O)(CC(=O)O)C(=O)O",
    "c1ccc2c(c1)[nH]c1ccccc12",
    "[NH4+].[O-]S(=O)(=O)[O-].[NH4+]",
};

void BM_ShortSmiles(benchmark::State& state) {
  const std::vector<std::string> smiles(std::begin(kShortSmiles), std::end(kShortSmiles));
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(stoich::read_smiles(smiles[next], stoich::WeightTable::standard));
    next = (next + 1) % smiles.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ShortSmilesToFormula(benchmark::State& state) {
  const std::vector<std::string> smiles(std::begin(kShortSmiles), std::end(kShortSmiles));
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        stoich::hill_formula(stoich::read_smiles(smiles[next], stoich::WeightTable::standard)));
    next = (next + 1) % smiles.size();
  }
  state.SetItemsProcessed(state.iterations());
}

// An SD file of 10,000 records of caffeine, hydrogens implicit, as
// databases hand them out: records read per second.
std::string caffeine_sdf(int records) {
  const char* const record =
      "caffeine\n  bench\n\n"
      " 14 15  0  0  0  0  0  0  0  0999 V2000\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.0000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.0000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.0000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.0000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "  1  2  1  0\n  2  3  1  0\n  3  4  2  0\n  4  5  1  0\n  5  6  2  0\n  6  2  1  0\n"
      "  6  7  1  0\n  7  8  2  0\n  7  9  1  0\n  9 10  1  0\n  9 11  1  0\n 11 12  2  0\n"
      " 11 13  1  0\n 13  5  1  0\n 13 14  1  0\n"
      "M  END\n> <ID>\nCAF\n\n$$$$\n";
  std::string out;
  for (int k = 0; k < records; ++k) out += record;
  return out;
}

void BM_SdfRecords(benchmark::State& state) {
  const std::string file = caffeine_sdf(10000);
  for (auto _ : state) {
    benchmark::DoNotOptimize(stoich::read_sdf(file, stoich::WeightTable::standard));
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}

}  // namespace

BENCHMARK(BM_ShortSmiles);
BENCHMARK(BM_SdfRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortSmilesToFormula);
