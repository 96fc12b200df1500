#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include <stoichiometry/error.h>
#include <stoichiometry/formula.h>

namespace {

using stoich::errc;
using stoich::Species;

constexpr std::uint64_t kMaxCount = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t kMaxCharge = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinCharge = std::numeric_limits<std::int64_t>::min();

Species read(const char* text) { return stoich::read_species(text, stoich::WeightTable::standard); }
std::string hill(const Species& s) { return stoich::hill_formula(s); }

template <class Call>
void expect_refused(Call call, errc code, const std::string& reason) {
  try {
    call();
    ADD_FAILURE() << "not refused: " << reason;
  } catch (const stoich::input_error& e) {
    EXPECT_EQ(e.code(), code) << e.what();
    EXPECT_EQ(e.reason(), reason);
    EXPECT_FALSE(e.offset().has_value());
  }
}

TEST(FormulaArithmetic, SumsDifferencesAndMultiplesAreTheFormulasWritten) {
  const struct {
    Species got;
    const char* written;
  } cases[] = {
      {stoich::add_species(read("CuSO4"), stoich::multiply_species(read("H2O"), 5)), "CuSO4.5H2O"},
      {stoich::subtract_species(read("C6H12O6"), read("H2O")), "C6H10O5"},
      {stoich::add_species(read("NH3"), read("H+")), "NH4+"},
      {stoich::subtract_species(read("SO4^2-"), read("O")), "SO3^2-"},
      {stoich::multiply_species(read("Fe{3+}"), 2), "Fe2^6+"},
      // Labelled atoms stay apart from the natural ones.
      {stoich::add_species(read("[13C]H4"), read("CH4")), "C[13C]H8"},
      {stoich::subtract_species(read("C[13C]H8"), read("[13C]H4")), "CH4"},
      // An electron's charge alone is left, and goes.
      {stoich::subtract_species(read("OH-"), read("OH")), "e-"},
      {stoich::add_species(read("Cl"), read("e-")), "Cl-"},
  };
  for (const auto& c : cases) {
    const Species expected = read(c.written);
    EXPECT_EQ(c.got.counts, expected.counts) << c.written;
    EXPECT_EQ(c.got.charge, expected.charge) << c.written;
  }
  EXPECT_EQ(hill(stoich::subtract_species(read("OH-"), read("OH"))), "e^-");
}

TEST(FormulaArithmetic, RefusesWhatLeavesTheRanges) {
  Species big;
  big.counts["C"] = kMaxCount;
  Species ion;
  ion.counts["H"] = 1;
  ion.charge = kMaxCharge;
  Species anion = ion;
  anion.charge = kMinCharge;
  expect_refused([&] { stoich::add_species(big, read("CH4")); }, errc::overflow,
                 "the count of C would be beyond 2^64 - 1");
  expect_refused([&] { stoich::multiply_species(read("C2H6"), kMaxCount / 2 + 1); }, errc::overflow,
                 "the count of C would be beyond 2^64 - 1");
  expect_refused([&] { stoich::add_species(ion, read("H+")); }, errc::overflow,
                 "the charge would be beyond the range of int64");
  expect_refused([&] { stoich::subtract_species(read("H2"), anion); }, errc::overflow,
                 "the charge would be beyond the range of int64");
  expect_refused([&] { stoich::multiply_species(read("H+"), std::uint64_t{1} << 63); },
                 errc::overflow, "the charge would be beyond the range of int64");
  expect_refused([&] { stoich::multiply_species(ion, 2); }, errc::overflow,
                 "the charge would be beyond the range of int64");
  expect_refused([&] { stoich::subtract_species(read("C6H12O6"), read("N2")); }, errc::bad_value,
                 "C6H12O6 holds 0 N, fewer than the 2 of N2");
  expect_refused([&] { stoich::subtract_species(read("H2O"), read("H3O")); }, errc::bad_value,
                 "H2O holds 2 H, fewer than the 3 of H3O");
  expect_refused([&] { stoich::subtract_species(read("H2O"), read("H2O")); }, errc::bad_value,
                 "nothing is left of H2O");
  expect_refused([&] { stoich::multiply_species(read("H2O"), 0); }, errc::bad_value,
                 "a formula can be multiplied by a whole number from 1 on");
  // At the edge, still within: no false alarm.
  EXPECT_EQ(stoich::multiply_species(read("H"), kMaxCount).counts.at("H"), kMaxCount);
  EXPECT_EQ(stoich::multiply_species(read("C"), std::uint64_t{1} << 63).charge, 0);
  EXPECT_EQ(stoich::add_species(anion, ion).charge, -1);
}

}  // namespace
