// Compositions by mass as text.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <stoichiometry/composition.h>
#include <stoichiometry/formula.h>

#include "test_names.h"

namespace {

TEST(ReadComposition, ValuesAndWrittenPrecision) {
  const auto shares = stoich::read_composition("  C=40.0 H=6.71\tO=53.28 N=4e1 S=1.5e-3 P=7 ");
  ASSERT_EQ(shares.size(), 6u);
  const std::vector<std::pair<const char*, int>> expected{{"C", 1},  {"H", 2}, {"O", 2},
                                                          {"N", -1}, {"S", 4}, {"P", 0}};
  for (std::size_t i = 0; i < shares.size(); ++i) {
    EXPECT_EQ(shares[i].symbol, expected[i].first);
    EXPECT_EQ(shares[i].decimals, expected[i].second) << shares[i].symbol;
  }
  EXPECT_EQ(shares[1].value, 6.71);
  EXPECT_EQ(shares[3].value, 40.0);
  EXPECT_EQ(shares[4].value, 1.5e-3);
  EXPECT_EQ(stoich::share_map(shares).at("O"), 53.28);
}

struct BadText {
  const char* text;
  std::size_t offset;
  const char* reason;
};

void PrintTo(const BadText& c, std::ostream* os) { *os << c.text; }

class ReadBadComposition : public ::testing::TestWithParam<BadText> {};

TEST_P(ReadBadComposition, IsRefusedWithWhatAndWhere) {
  const BadText& c = GetParam();
  try {
    stoich::read_composition(c.text);
    ADD_FAILURE() << "accepted: " << c.text;
  } catch (const stoich::input_error& e) {
    EXPECT_EQ(e.offset(), c.offset) << c.text;
    EXPECT_EQ(e.reason(), c.reason) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Compositions, ReadBadComposition,
    ::testing::Values(BadText{"", 0, "no shares: write SYMBOL=NUMBER ..."},
                      BadText{"   ", 0, "no shares: write SYMBOL=NUMBER ..."},
                      BadText{"C=4o", 3, "an unexpected 'o' in the number"},
                      BadText{"C=40 H", 6, "no '=' after \"H\": write SYMBOL=NUMBER, as C=40.0"},
                      BadText{"C=", 2, "a missing number"},
                      BadText{"=5", 0, "a share with no element symbol before '='"},
                      BadText{"C=40 Xx=5", 5, "unknown element symbol \"Xx\""},
                      BadText{"c=40", 0, "unknown element symbol \"c\""},
                      BadText{"C=40 [13C]=5", 5,
                              "an isotope label \"[13C]\": a share names an element, as C=40.0"},
                      BadText{"C=-4", 2, "an unexpected '-' where a number begins"},
                      BadText{"C=.5", 2, "an unexpected '.' where a number begins"},
                      BadText{"C=5,5", 3, "a decimal comma: write 5.5"},
                      BadText{"C=5e", 3, "an exponent with no digits"},
                      BadText{"C=1e99999", 3, "an exponent too large"},
                      BadText{"C=1e400", 2, "a number too large or too small for a double"},
                      BadText{"C=40 O=rest N=rest", 12,
                              "a second rest: only one element can be the rest, and O is, at position 6"},
                      BadText{"C=nan", 2, "an unexpected 'n' where a number begins"},
                      BadText{"C=40 H=6 C=1", 9, "C is given twice, first at position 1"}),
    test_names::ByValue{});

TEST(ReadShare, OneItemAndTheNumberCheck) {
  const stoich::Share s = stoich::read_share("Fe=34.97");
  EXPECT_EQ(s.symbol, "Fe");
  EXPECT_EQ(s.value, 34.97);
  EXPECT_EQ(s.decimals, 2);
  EXPECT_TRUE(stoich::well_formed_number("6.71"));
  EXPECT_TRUE(stoich::well_formed_number("1E+3"));
  for (const char* bad : {"", "4o", "+4", "0x10", "inf", "1,5", "1.5.2", " 1"}) {
    EXPECT_FALSE(stoich::well_formed_number(bad)) << bad;
  }
}

// The rest by difference: of 100 %, or of a sample's mass, to the coarsest
// place of what it comes from.
TEST(FillRest, WorksOutTheRestByDifference) {
  const stoich::Composition percent =
      stoich::fill_rest(stoich::read_composition("C=40.0 H=6.71 O=rest"));
  EXPECT_EQ(percent[2].value, 100.0 - (40.0 + 6.71));
  EXPECT_EQ(percent[2].decimals, 1);
  EXPECT_TRUE(percent[2].rest);
  const stoich::Composition grams =
      stoich::fill_rest(stoich::read_composition("O=rest C=0.4 H=0.067"), 1.000, 3);
  EXPECT_EQ(grams[0].value, 1.0 - (0.4 + 0.067));
  EXPECT_EQ(grams[0].decimals, 1);
  // A precision not known makes the rest's unknown too.
  EXPECT_EQ(stoich::fill_rest(stoich::read_composition("C=40 O=rest"), 90.0)[1].decimals,
            std::nullopt);
  // None written: the shares as they are.
  EXPECT_EQ(stoich::fill_rest(stoich::read_composition("C=40 H=7"))[1].value, 7.0);

  const struct {
    const char* shares;
    std::optional<double> sample;
    const char* reason;
  } bad[] = {
      {"O=rest", std::nullopt, "O=rest alone: give the other shares"},
      {"C=60.0 H=40.0 O=rest", std::nullopt,
       "the other shares add up to 100.0: nothing is left for O"},
      {"C=0.6 H=0.5 O=rest", 1.0,
       "the other shares add up to 1.1 g, the sample's mass or more: nothing is left for O"},
  };
  for (const auto& c : bad) {
    try {
      stoich::fill_rest(stoich::read_composition(c.shares), c.sample);
      ADD_FAILURE() << "accepted: " << c.shares;
    } catch (const stoich::input_error& e) {
      EXPECT_EQ(e.code(), stoich::errc::bad_value) << c.shares;
      EXPECT_EQ(e.reason(), c.reason) << c.shares;
    }
  }
  stoich::Composition two{
      {"N", 0.0, std::nullopt, true}, {"C", 40.0, 1}, {"O", 0.0, std::nullopt, true}};
  EXPECT_THROW(stoich::fill_rest(two), stoich::input_error);
}

}  // namespace
