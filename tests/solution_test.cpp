// Solutions and dilutions worked out by the library: each unknown by its one
// formula, bit for bit, and the values no solution or dilution can have.
#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include <stoichiometry/error.h>
#include <stoichiometry/solution.h>

namespace {

using std::nullopt;

TEST(SolveSolution, WorksOutTheMissingOne) {
  // 0.1 mol in 0.5 L: each of the three from the other two.
  const stoich::Solution molarity = stoich::solve_solution(0.1, 0.5, nullopt);
  EXPECT_EQ(molarity.molarity, 0.1 / 0.5);
  const stoich::Solution litres = stoich::solve_solution(0.1, nullopt, 0.2);
  EXPECT_EQ(litres.litres, 0.1 / 0.2);
  const stoich::Solution moles = stoich::solve_solution(nullopt, 0.5, 0.2);
  EXPECT_EQ(moles.moles, 0.5 * 0.2);
  // What was given comes back as it was.
  EXPECT_EQ(litres.moles, 0.1);
  EXPECT_EQ(litres.molarity, 0.2);
}

TEST(SolveDilution, WorksOutTheMissingOne) {
  // 12.0 M stock to 250 mL of 0.500 M.
  const stoich::Dilution stock = stoich::solve_dilution(12.0, nullopt, 0.5, 0.25);
  EXPECT_EQ(stock.stock_litres, 0.5 * 0.25 / 12.0);
  EXPECT_EQ(stoich::solve_dilution(12.0, 0.01, nullopt, 0.25).final_molarity, 12.0 * 0.01 / 0.25);
  EXPECT_EQ(stoich::solve_dilution(12.0, 0.01, 0.5, nullopt).final_litres, 12.0 * 0.01 / 0.5);
  EXPECT_EQ(stoich::solve_dilution(nullopt, 0.01, 0.5, 0.25).stock_molarity, 0.5 * 0.25 / 0.01);
  // Nothing to dilute: the same molarity is allowed.
  EXPECT_EQ(stoich::solve_dilution(1.0, 1.0, 1.0, nullopt).final_litres, 1.0);
}

TEST(SolveSolution, RefusesWhatNoSolutionHas) {
  const auto refused = [](auto&& solve, const char* reason) {
    try {
      solve();
      ADD_FAILURE() << "accepted: " << reason;
    } catch (const stoich::input_error& e) {
      EXPECT_EQ(e.code(), stoich::errc::bad_value);
      EXPECT_EQ(e.reason(), reason);
      EXPECT_FALSE(e.offset());
    }
  };
  // A volume of 0 even where it is not divided by.
  refused([] { stoich::solve_solution(nullopt, 0.0, 1.0); }, "a volume of 0");
  refused([] { stoich::solve_solution(1.0, 0.0, nullopt); }, "a volume of 0");
  refused([] { stoich::solve_solution(1.0, nullopt, 0.0); }, "a molarity of 0");
  refused([] { stoich::solve_dilution(1.0, 0.0, nullopt, 1.0); }, "a volume of 0");
  refused([] { stoich::solve_dilution(0.0, nullopt, 1.0, 1.0); }, "a molarity of 0");
  refused([] { stoich::solve_dilution(1.0, 1.0, 2.0, nullopt); },
          "the final molarity is above the stock's: a dilution can only lower it");
  refused([] { stoich::solve_dilution(nullopt, 2.0, 1.0, 1.0); },
          "the final molarity is above the stock's: a dilution can only lower it");
  EXPECT_THROW(stoich::solve_solution(1.0, 1.0, 1.0), std::invalid_argument);
  EXPECT_THROW(stoich::solve_dilution(1.0, nullopt, nullopt, 1.0), std::invalid_argument);
}

TEST(FromMassFraction, GivesTheOtherConcentrations) {
  // 37.0 % HCl (36.458 g/mol) in water (18.015 g/mol) at 1190 g/L.
  const stoich::Concentration c = stoich::from_mass_fraction(0.370, 36.458, 18.015, 1190.0);
  EXPECT_EQ(*c.molarity, 0.370 * 1190.0 / 36.458);
  EXPECT_EQ(c.molality, 0.370 / 36.458 / (1.0 - 0.370) * 1000.0);
  EXPECT_EQ(c.mole_fraction, (0.370 / 36.458) / (0.370 / 36.458 + 0.630 / 18.015));
  EXPECT_FALSE(stoich::from_mass_fraction(0.5, 1.0, 1.0).molarity);
  EXPECT_THROW(stoich::from_mass_fraction(1.0, 36.458, 18.015), stoich::input_error);
  EXPECT_THROW(stoich::from_mass_fraction(0.0, 36.458, 18.015), stoich::input_error);
  EXPECT_THROW(stoich::from_mass_fraction(0.5, 36.458, 18.015, 0.0), stoich::input_error);
}

}  // namespace
