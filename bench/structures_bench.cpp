// Structures read per second: short SMILES as databases hand them around,
// to their Species and to the Hill formula that stoich weighs.
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <stoichiometry/formula.h>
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

}  // namespace

BENCHMARK(BM_ShortSmiles);
BENCHMARK(BM_ShortSmilesToFormula);
