// Redox equations in acidic and basic solution, half-reactions, and the one
// answer where the atoms allow several: textbook problems with the answers
// printed, compared species by species.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <stoichiometry/equation.h>
#include <stoichiometry/error.h>
#include <stoichiometry/redox.h>

namespace {

using stoich::Medium;

// Each species' side and coefficient; the order a book prints them in is its own.
std::map<std::string, std::pair<stoich::Side, std::int64_t>> by_species(
    const stoich::Equation& eq, const std::vector<std::int64_t>& coefficients) {
  std::map<std::string, std::pair<stoich::Side, std::int64_t>> out;
  for (std::size_t i = 0; i < eq.terms.size(); ++i)
    out[eq.terms[i].text] = {eq.terms[i].side, coefficients[i]};
  return out;
}

std::map<std::string, std::pair<stoich::Side, std::int64_t>> printed(const std::string& answer) {
  const stoich::Equation eq = stoich::read_equation(answer, stoich::WeightTable::standard);
  std::vector<std::int64_t> coefficients;
  for (const stoich::Term& t : eq.terms)
    coefficients.push_back(t.coefficient == 0 ? 1 : t.coefficient);
  return by_species(eq, coefficients);
}

struct Problem {
  const char* name;
  const char* source;  // book, section, example or exercise
  Medium medium;
  const char* written;
  const char* answer;  // as printed, states left out
};

void PrintTo(const Problem& p, std::ostream* os) { *os << p.source << ": " << p.written; }

class Textbook : public ::testing::TestWithParam<Problem> {};

TEST_P(Textbook, GivesThePrintedAnswer) {
  const Problem& p = GetParam();
  const stoich::RedoxBalanced r = stoich::balance_redox(
      stoich::read_equation(p.written, stoich::WeightTable::standard), p.medium);
  EXPECT_EQ(by_species(r.equation, r.balanced.coefficients), printed(p.answer)) << r.balanced.text;
}

constexpr Medium kAcid = Medium::acidic;
constexpr Medium kBase = Medium::basic;

INSTANTIATE_TEST_SUITE_P(
    Redox, Textbook,
    ::testing::Values(
        Problem{"dichromate_iron", "OpenStax Chemistry 2e, 17.1, Example 17.1", kAcid,
                "Cr2O7^2- + Fe^2+ -> Cr^3+ + Fe^3+",
                "Cr2O7^2- + 6Fe^2+ + 14H+ -> 2Cr^3+ + 6Fe^3+ + 7H2O"},
        Problem{"peroxide_iron", "OpenStax Chemistry 2e, 17.1, Example 17.1, Check Your Learning",
                kAcid, "H2O2 + Fe^2+ -> Fe^3+ + H2O", "H2O2 + 2H+ + 2Fe^2+ -> 2H2O + 2Fe^3+"},
        Problem{"permanganate_iodide", "Textbook basic-solution exercise quoted in issue 24", kBase,
                "MnO4- + I- -> MnO2 + I2", "2MnO4- + 6I- + 4H2O -> 2MnO2 + 3I2 + 8OH-"},
        Problem{"peroxide_permanganate", "Textbook answer quoted in issue 24", Medium::as_written,
                "H2O2 + MnO4- + H+ -> O2 + Mn^2+ + H2O",
                "5H2O2 + 2MnO4- + 6H+ -> 5O2 + 2Mn^2+ + 8H2O"},
        Problem{"tin_half", "Timberlake, Basic Chemistry, ch. 15, Questions and Problems 23a",
                kAcid, "Sn^2+ -> Sn^4+", "Sn^2+ -> Sn^4+ + 2e-"},
        Problem{"manganese_half", "Timberlake, Basic Chemistry, ch. 15, Questions and Problems 23b",
                kAcid, "Mn^2+ -> MnO4-", "Mn^2+ + 4H2O -> MnO4- + 8H+ + 5e-"},
        Problem{"nitrite_half", "Timberlake, Basic Chemistry, ch. 15, Questions and Problems 23c",
                kAcid, "NO2- -> NO3-", "NO2- + H2O -> NO3- + 2H+ + 2e-"},
        Problem{"chlorate_half", "Timberlake, Basic Chemistry, ch. 15, Questions and Problems 23d",
                kAcid, "ClO3- -> ClO2", "ClO3- + 2H+ + e- -> ClO2 + H2O"},
        // Worked here by hand, each half-reaction checked for atoms and charge.
        Problem{"copper_nitrate", "worked here: Cu to Cu^2+, NO3- to NO", kAcid,
                "Cu + NO3- -> Cu^2+ + NO", "3Cu + 2NO3- + 8H+ -> 3Cu^2+ + 2NO + 4H2O"},
        Problem{"chlorine_disproportionates", "worked here: Cl2 to Cl- and ClO3-", kBase,
                "Cl2 -> Cl- + ClO3-", "3Cl2 + 6OH- -> 5Cl- + ClO3- + 3H2O"},
        Problem{"peroxide_permanganate_basic", "worked here: H2O2 to O2, MnO4- to MnO2", kBase,
                "H2O2 + MnO4- -> O2 + MnO2", "3H2O2 + 2MnO4- -> 3O2 + 2MnO2 + 2OH- + 2H2O"},
        Problem{"arsenic_sulfide", "worked here: As and S of As2S3 oxidised together", kAcid,
                "As2S3 + NO3- -> H3AsO4 + SO4^2- + NO",
                "3As2S3 + 28NO3- + 10H+ + 4H2O -> 6H3AsO4 + 9SO4^2- + 28NO"}),
    [](const ::testing::TestParamInfo<Problem>& row) { return std::string(row.param.name); });

stoich::RedoxBalanced in(const char* text, Medium medium) {
  return stoich::balance_redox(stoich::read_equation(text, stoich::WeightTable::standard), medium);
}

// The answer as written out, the species added in order at the end of their
// side, and the half-reactions with their factors.
TEST(Redox, WritesTheAnswerAndItsHalfReactions) {
  const stoich::RedoxBalanced r = in("MnO4- + I- -> MnO2 + I2", Medium::basic);
  EXPECT_EQ(r.balanced.text, "2 MnO4- + 6 I- + 4 H2O -> 2 MnO2 + 3 I2 + 8 OH-");
  EXPECT_EQ(r.added, (std::vector<bool>{false, false, true, false, false, true}));
  ASSERT_EQ(r.halves.size(), 2u);
  EXPECT_EQ(r.halves[0].kind, stoich::HalfKind::oxidation);
  EXPECT_EQ(r.halves[0].balanced.text, "2 I- -> I2 + 2 e-");
  EXPECT_EQ(r.halves[0].electrons, 2);
  EXPECT_EQ(r.halves[0].factor, 3);
  EXPECT_EQ(r.halves[1].kind, stoich::HalfKind::reduction);
  EXPECT_EQ(r.halves[1].balanced.text, "MnO4- + 2 H2O + 3 e- -> MnO2 + 4 OH-");
  EXPECT_EQ(r.halves[1].factor, 2);
  EXPECT_EQ(r.electrons, 6);
  EXPECT_TRUE(r.note.empty());

  const stoich::RedoxBalanced acid = in("Cr2O7^2- + Fe^2+ -> Cr^3+ + Fe^3+", Medium::acidic);
  EXPECT_EQ(acid.balanced.text, "Cr2O7^2- + 6 Fe^2+ + 14 H+ -> 2 Cr^3+ + 6 Fe^3+ + 7 H2O");
  ASSERT_EQ(acid.halves.size(), 2u);
  EXPECT_EQ(acid.halves[0].balanced.text, "Fe^2+ -> Fe^3+ + e-");
  EXPECT_EQ(acid.halves[1].balanced.text, "Cr2O7^2- + 14 H+ + 6 e- -> 2 Cr^3+ + 7 H2O");
  EXPECT_EQ(acid.electrons, 6);
}

// Plain balance, with no medium asked: the peroxide's answer and its note;
// the species written, H+ and H2O included, stay where they stand.
TEST(Redox, SeveralReactionsAreDecidedByTheHalfReactions) {
  const stoich::Balanced b =
      stoich::balance("H2O2 + MnO4- + H+ -> O2 + Mn^2+ + H2O", stoich::WeightTable::standard);
  EXPECT_EQ(b.text, "5 H2O2 + 2 MnO4- + 6 H+ -> 5 O2 + 2 Mn^2+ + 8 H2O");
  EXPECT_NE(b.note.find("other combinations"), std::string::npos) << b.note;
  EXPECT_TRUE(stoich::balance("C3H8 + O2 -> CO2 + H2O").note.empty());
  // Two reducing agents: no pairing decides how much of each.
  try {
    stoich::balance("Fe^2+ + Sn^2+ + Ce^4+ -> Fe^3+ + Sn^4+ + Ce^3+");
    FAIL() << "balanced";
  } catch (const stoich::no_answer& e) {
    EXPECT_EQ(e.code(), stoich::errc::several_reactions);
  }
}

TEST(Redox, NoSingleAnswerIsRefusedAsBalanceRefusesIt) {
  const struct {
    const char* written;
    Medium medium;
    stoich::errc code;
  } cases[] = {
      // H+ written among the products, where the reaction needs it taken.
      {"MnO4- + Fe^2+ -> Mn^2+ + Fe^3+ + H+", Medium::acidic, stoich::errc::wrong_side},
      // Cl- takes no part.
      {"Fe^2+ + Cl- -> Fe^3+", Medium::acidic, stoich::errc::zero},
      // Na cannot become K.
      {"Na -> K", Medium::basic, stoich::errc::no_solution},
  };
  for (const auto& c : cases) {
    try {
      in(c.written, c.medium);
      ADD_FAILURE() << c.written << " balanced";
    } catch (const stoich::no_answer& e) {
      EXPECT_EQ(e.code(), c.code) << c.written << ": " << e.what();
    }
  }
}

// No half-reactions where nothing is oxidised, or the equation is one.
TEST(Redox, HalfReactionsOnlyForRedox) {
  EXPECT_TRUE(in("CO3^2- -> CO2", Medium::acidic).halves.empty());
  EXPECT_EQ(in("CO3^2- -> CO2", Medium::acidic).balanced.text, "CO3^2- + 2 H+ -> CO2 + H2O");
  EXPECT_TRUE(in("MnO4- -> Mn^2+", Medium::acidic).halves.empty());
  EXPECT_EQ(in("Fe + Cu^2+ -> Fe^2+ + Cu", Medium::as_written).electrons, 2);
}

}  // namespace
