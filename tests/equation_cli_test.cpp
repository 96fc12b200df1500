// stoich balance and stoich yield as processes: standard output, standard
// error and exit status, byte for byte.
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "run_stoich.h"

namespace {

using stoich_test::Outcome;
using stoich_test::run;

using stoich_test::Case;
using stoich_test::CommandLine;

INSTANTIATE_TEST_SUITE_P(
    Equations, CommandLine,
    ::testing::Values(
        Case{"Balance",
             {"balance", "C3H8 + O2 -> CO2 + H2O", "Cr2O7^2- + H+ + e- = Cr^3+ + H2O(l)"},
             "",
             "C3H8 + 5 O2 -> 3 CO2 + 4 H2O\nCr2O7^2- + 14 H+ + 6 e- = 2 Cr^3+ + 7 H2O(l)\n",
             "",
             0},
        Case{"BalanceFailuresSayWhy",
             {"balance", "KClO3 + MnO2 -> KCl + O2", "H2 + O2 -> H2O", "H2 + Fe3+ -> Fe"},
             "",
             "2 H2 + O2 -> 2 H2O\n",
             "stoich: error: MnO2 must have coefficient 0: it takes no part in the reaction\n"
             "stoich: error: at position 8: \"Fe3+\": a count and a charge run together; write "
             "Fe^3+ for a charge of 3+, or Fe3^+ for a charge of 1+\n  H2 + Fe3+ -> Fe\n"
             "         ^\n",
             1},
        Case{"BalanceBatch",
             {"balance", "-"},
             "H2+O2->H2O\n# a comment\n\nFe^2+ -> Fe^3+\n  H+ + OH- -> H2O  \n",
             "2 H2 + O2 -> 2 H2O\nH+ + OH- -> H2O\n",
             "stoich: error: line 4: no solution: the elements can be conserved, but not together "
             "with the charge\n",
             1},
        Case{"BalanceInSolutionWithHalfReactions",
             {"balance", "--acidic", "--half", "Cr2O7^2- + Fe^2+ -> Cr^3+ + Fe^3+",
              "MnO4- -> Mn^2+", "CO3^2- -> CO2"},
             "",
             "Cr2O7^2- + 6 Fe^2+ + 14 H+ -> 2 Cr^3+ + 6 Fe^3+ + 7 H2O\n"
             "  oxidation: Fe^2+ -> Fe^3+ + e-, x 6\n"
             "  reduction: Cr2O7^2- + 14 H+ + 6 e- -> 2 Cr^3+ + 7 H2O, x 1\n"
             "  electrons transferred: 6\n"
             "\n"
             "MnO4- + 8 H+ + 5 e- -> Mn^2+ + 4 H2O\n"
             "note: no oxidation and reduction pair up in this equation\n"
             "\n"
             "CO3^2- + 2 H+ -> CO2 + H2O\n"
             "note: no oxidation and reduction pair up in this equation\n",
             "",
             0},
        Case{"BalanceInBasicSolutionJson",
             {"balance", "--basic", "--json", "--half", "MnO4- + I- -> MnO2 + I2"},
             "",
             "{\"input\":\"MnO4- + I- -> MnO2 + I2\",\"equation\":\"2 MnO4- + 6 I- + 4 H2O -> 2 "
             "MnO2 + 3 I2 + 8 OH-\","
             "\"species\":[\"MnO4-\",\"I-\",\"H2O\",\"MnO2\",\"I2\",\"OH-\"],\"coefficients\":[2,6,"
             "4,2,3,8],"
             "\"medium\":\"basic\",\"added\":[\"H2O\",\"OH-\"],\"half_reactions\":[{\"kind\":"
             "\"oxidation\","
             "\"equation\":\"2 I- -> I2 + 2 "
             "e-\",\"electrons\":2,\"factor\":3},{\"kind\":\"reduction\","
             "\"equation\":\"MnO4- + 2 H2O + 3 e- -> MnO2 + 4 "
             "OH-\",\"electrons\":3,\"factor\":2}],\"electrons\":6}\n",
             "",
             0},
        Case{"OxidationOfFormulasAndAnEquation",
             {"oxidation", "Fe3O4", "K4Fe(CN)6", "Cr2O7^2- + Fe^2+ + H+ -> Cr^3+ + Fe^3+ + H2O"},
             "",
             "Fe3O4: Fe +8/3, O -2\n"
             "Cr2O7^2- + 6 Fe^2+ + 14 H+ -> 2 Cr^3+ + 6 Fe^3+ + 7 H2O\n"
             "  Cr2O7^2-: Cr +6, O -2\n"
             "  Fe^2+: Fe +2\n"
             "  H+: H +1\n"
             "  Cr^3+: Cr +3\n"
             "  Fe^3+: Fe +3\n"
             "  H2O: H +1, O -2\n"
             "  oxidised: Fe (+2 -> +3)\n"
             "  reduced: Cr (+6 -> +3)\n"
             "  oxidising agent: Cr2O7^2-\n"
             "  reducing agent: Fe^2+\n"
             "  electrons transferred: 6\n",
             "stoich: error: the formula alone does not tell the oxidation numbers of Fe and C: "
             "give its ions one "
             "by one\n",
             1},
        Case{"BalanceAcidicOrBasicNotBoth",
             {"balance", "--acidic", "--basic", "H2 -> H+"},
             "",
             "",
             "stoich: error: --acidic excludes --basic\nRun 'stoich balance --help' for more.\n",
             2},
        Case{"Yield",
             {"yield", "N2 + H2 -> NH3", "N2=3mol", "H2=6mol"},
             "",
             "N2 + 3 H2 -> 2 NH3\n"
             "extent: 2 mol\n"
             "limiting: H2\n"
             "species  coefficient      role  given/mol  moles   grams\n"
             "N2                 1    excess          3      1  28.014\n"
             "H2                 3  limiting          6      0       0\n"
             "NH3                2   product          -      4  68.124\n",
             "",
             0},
        Case{"YieldTieAndReactantNotGiven",
             {"yield", "-"},
             "2 H2 + O2 -> 2 H2O H2=4mol O2=2mol\nCH4 + 2 O2 -> CO2 + 2 H2O CH4=0.5mol\n",
             "2 H2 + O2 -> 2 H2O\n"
             "extent: 2 mol\n"
             "limiting: H2 O2\n"
             "species  coefficient      role  given/mol  moles  grams\n"
             "H2                 2  limiting          4      0      0\n"
             "O2                 1  limiting          2      0      0\n"
             "H2O                2   product          -      4  72.06\n"
             "\n"
             "CH4 + 2 O2 -> CO2 + 2 H2O\n"
             "extent: 0.5 mol\n"
             "limiting: CH4\n"
             "species  coefficient       role  given/mol  moles    grams\n"
             "CH4                1   limiting        0.5      0        0\n"
             "O2                 2  not given          -      1   31.998\n"
             "CO2                1    product          -    0.5  22.0045\n"
             "H2O                2    product          -      1   18.015\n",
             "",
             0},
        Case{"YieldTiePartedByRounding",
             {"yield", "N2 + 3 H2 -> 2 NH3", "N2=0.7mol", "H2=2.1mol"},
             "",
             "N2 + 3 H2 -> 2 NH3\n"
             "extent: 0.7 mol\n"
             "limiting: N2 H2\n"
             "species  coefficient      role  given/mol  moles    grams\n"
             "N2                 1  limiting        0.7      0        0\n"
             "H2                 3  limiting        2.1      0        0\n"
             "NH3                2   product          -    1.4  23.8434\n",
             "",
             0},
        Case{
            "YieldJsonTieInGramsAndNearTie",
            {"yield", "--json", "-"},
            "N2 + 3 H2 -> 2 NH3 N2=2.8014g H2=0.6048g\n"
            "N2 + 3 H2 -> 2 NH3 N2=0.7mol H2=2.10003mol\n",
            R"({"input":"N2 + 3 H2 -> 2 NH3 N2=2.8014g H2=0.6048g","weights":"standard",)"
            R"("equation":"N2 + 3 H2 -> 2 NH3",)"
            R"("species":["N2","H2","NH3"],"coefficients":[1,3,2],"extent":0.09999999999999999,)"
            R"("limiting":["N2","H2"],"amounts":[{"formula":"N2","coefficient":1,"role":"reactant",)"
            R"("given":0.1,"moles":0.0,"grams":0.0},{"formula":"H2","coefficient":3,)"
            R"("role":"reactant","given":0.3,"moles":0.0,"grams":0.0},{"formula":"NH3",)"
            R"("coefficient":2,"role":"product","given":null,"moles":0.19999999999999998,)"
            R"("grams":3.4061999999999997}]})"
            "\n"
            R"({"input":"N2 + 3 H2 -> 2 NH3 N2=0.7mol H2=2.10003mol","weights":"standard",)"
            R"("equation":"N2 + 3 H2 -> 2 NH3",)"
            R"("species":["N2","H2","NH3"],"coefficients":[1,3,2],"extent":0.7,"limiting":["N2"],)"
            R"("amounts":[{"formula":"N2","coefficient":1,"role":"reactant","given":0.7,"moles":0.0,)"
            R"("grams":0.0},{"formula":"H2","coefficient":3,"role":"reactant","given":2.10003,)"
            R"("moles":3.0000000000196536e-05,"grams":6.048000000039622e-05},{"formula":"NH3",)"
            R"("coefficient":2,"role":"product","given":null,"moles":1.4,)"
            R"("grams":23.843399999999995}]})"
            "\n",
            "",
            0},
        Case{"YieldErrorsShowWhere",
             {"yield", "-"},
             "H2 + O2 = H2O H2=1mol H2O=2g\nH2 + O2 = H2O\nH2 + O2 = H2O H2=1\n",
             "",
             "stoich: error: line 1: at position 23: H2 is a reactant and H2O a product: give "
             "amounts of reactants, for what they form, or of products, for what they take, not "
             "both\n"
             "  H2 + O2 = H2O H2=1mol H2O=2g\n"
             "                        ^\n"
             "stoich: error: line 2: at position 14: no amounts: write the equation, then amounts "
             "of reactants such as C3H8=10g or O2=0.5mol\n"
             "  H2 + O2 = H2O\n"
             "               ^\n"
             "stoich: error: line 3: at position 19: a missing unit: write g, mg, ug, kg, mol, "
             "mmol, umol, or L, mL, uL with '@' after the number\n"
             "  H2 + O2 = H2O H2=1\n"
             "                    ^\n",
             1},
        // A unit in the wrong case, or unknown, is refused as such with the
        // caret at the unit, whether or not it has capitals; a number and a
        // formula after '=' stay part of the equation.
        Case{"YieldUnknownUnitsShowTheUnit",
             {"yield", "-"},
             "C3H8 + O2 -> CO2 + H2O C3H8=1Mol\nC3H8 + O2 -> CO2 + H2O C3H8=1lb\n"
             "C3H8 + O2 -> CO2 + H2O C3H8=2G O2=1mol\nH2+O2=2H2O H2=1mol\n",
             "2 H2 + O2 = 2 H2O\n"
             "extent: 0.5 mol\n"
             "limiting: H2\n"
             "species  coefficient       role  given/mol  moles   grams\n"
             "H2                 2   limiting          1      0       0\n"
             "O2                 1  not given          -    0.5  15.999\n"
             "H2O                2    product          -      1  18.015\n",
             "stoich: error: line 1: at position 30: an unknown unit \"Mol\": units are "
             "case-sensitive: "
             "write mol\n"
             "  C3H8 + O2 -> CO2 + H2O C3H8=1Mol\n"
             "                               ^\n"
             "stoich: error: line 2: at position 30: an unknown unit \"lb\": write g, mg, ug, "
             "kg, mol, mmol, umol, or L, mL, uL with '@'\n"
             "  C3H8 + O2 -> CO2 + H2O C3H8=1lb\n"
             "                               ^\n"
             "stoich: error: line 3: at position 30: an unknown unit \"G\": units are "
             "case-sensitive: "
             "write g\n"
             "  C3H8 + O2 -> CO2 + H2O C3H8=2G O2=1mol\n"
             "                               ^\n",
             1},
        // An amount may name its species with the state label; a label
        // given must be the one the equation writes.
        Case{"YieldAmountsWithStateLabels",
             {"yield", "-"},
             "C3H8(g) + 5 O2(g) -> 3 CO2(g) + 4 H2O(l) C3H8(g)=1mol O2=10mol\n"
             "C3H8(g) + 5 O2(g) -> 3 CO2(g) + 4 H2O(l) C3H8(l)=1mol\n"
             "C3H8 + O2 -> CO2 + H2O C3H8(g)=1mol\n"
             "C3H8(g) + O2 -> CO2 + H2O O2(g)=2x\n",
             "C3H8(g) + 5 O2(g) -> 3 CO2(g) + 4 H2O(l)\n"
             "extent: 1 mol\n"
             "limiting: C3H8\n"
             "species  coefficient      role  given/mol  moles    grams\n"
             "C3H8               1  limiting          1      0        0\n"
             "O2                 5    excess         10      5   159.99\n"
             "CO2                3   product          -      3  132.027\n"
             "H2O                4   product          -      4    72.06\n",
             "stoich: error: line 2: at position 42: C3H8(l) is not in the equation, which has "
             "C3H8(g)\n"
             "  ... O2(g) -> 3 CO2(g) + 4 H2O(l) C3H8(l)=1mol\n"
             "                                   ^\n"
             "stoich: error: line 3: at position 24: C3H8(g) is not in the equation, which has "
             "C3H8\n"
             "  C3H8 + O2 -> CO2 + H2O C3H8(g)=1mol\n"
             "                         ^\n"
             "stoich: error: line 4: at position 34: an unknown unit \"x\": write g, mg, ug, kg, "
             "mol, mmol, umol, or L, mL, uL with '@'\n"
             "  ...8(g) + O2 -> CO2 + H2O O2(g)=2x\n"
             "                                   ^\n",
             1}),
    [](const ::testing::TestParamInfo<Case>& case_info) {
      return std::string(case_info.param.name);
    });

std::vector<nlohmann::json> json_lines(const std::string& out) {
  std::istringstream lines(out);
  std::vector<nlohmann::json> objects;
  for (std::string line; std::getline(lines, line);) objects.push_back(nlohmann::json::parse(line));
  return objects;
}

// Every kind of failure has its JSON error object, in line with the input.
TEST(Equations, JsonErrorsHaveAKindAndTheSpecies) {
  const Outcome o = run({"balance", "--json", "-"},
                        "C3H8 + O2 -> CO2 + H2O\nNaCl + H2O -> NaOH + Cl2\nH2 + O2 -> H2O + H2O2\n"
                        "KClO3 + MnO2 -> KCl + O2\nCH4 + H2O -> CO2 + O2\n"
                        "H9223372036854775808 -> H\nH2 + -> H2\n");
  EXPECT_EQ(o.status, 1);
  const std::vector<nlohmann::json> objects = json_lines(o.out);
  ASSERT_EQ(objects.size(), 7u) << o.out;
  EXPECT_EQ(o.out.substr(0, o.out.find('\n')),
            R"({"input":"C3H8 + O2 -> CO2 + H2O","equation":"C3H8 + 5 O2 -> 3 CO2 + 4 H2O",)"
            R"("species":["C3H8","O2","CO2","H2O"],"coefficients":[1,5,3,4]})");
  const struct {
    const char* kind;
    std::vector<std::string> species;
  } expected[] = {
      {"no-solution", {}}, {"several-reactions", {"2 H2 + O2 -> 2 H2O", "H2 + O2 -> H2O2"}},
      {"zero", {"MnO2"}},  {"wrong-side", {"H2O", "O2"}},
      {"overflow", {"H"}}, {"syntax", {}}};
  for (std::size_t k = 0; k < 6; ++k) {
    const nlohmann::json& error = objects[k + 1]["error"];
    EXPECT_EQ(error["kind"], expected[k].kind) << error;
    EXPECT_EQ(error["species"], expected[k].species) << error;
    EXPECT_TRUE(error["message"].is_string()) << error;
  }
  EXPECT_EQ(objects[6]["error"]["position"], 4);
  EXPECT_TRUE(objects[1]["error"]["position"].is_null());
}

TEST(Equations, YieldJsonGivesEveryAmount) {
  const Outcome o = run({"yield", "--json", "C3H8 + O2 -> CO2 + H2O", "C3H8=10g", "O2=20g"});
  EXPECT_EQ(o.status, 0) << o.err;
  const std::vector<nlohmann::json> objects = json_lines(o.out);
  ASSERT_EQ(objects.size(), 1u);
  const nlohmann::json& y = objects[0];
  EXPECT_EQ(y["input"], "C3H8 + O2 -> CO2 + H2O C3H8=10g O2=20g");
  EXPECT_EQ(y["equation"], "C3H8 + 5 O2 -> 3 CO2 + 4 H2O");
  EXPECT_EQ(y["coefficients"], (std::vector<int>{1, 5, 3, 4}));
  EXPECT_EQ(y["limiting"], std::vector<std::string>{"O2"});
  const double oxygen = 20.0 / (2 * 15.999);
  EXPECT_EQ(y["extent"].get<double>(), oxygen / 5);
  EXPECT_EQ(y["amounts"][1]["given"].get<double>(), oxygen);
  EXPECT_EQ(y["amounts"][1]["moles"].get<double>(), 0.0);
  EXPECT_EQ(y["amounts"][2]["role"], "product");
  EXPECT_TRUE(y["amounts"][2]["given"].is_null());
  EXPECT_EQ(y["amounts"][2]["moles"].get<double>(), 3 * (oxygen / 5));
  EXPECT_EQ(
      o.out.find(R"("amounts":[{"formula":"C3H8","coefficient":1,"role":"reactant","given":)"),
      o.out.find("\"amounts\""));
}

TEST(Equations, MalformedAmountOperandsAreUsageErrors) {
  for (const char* amount : {"O2=1lb", "O2=1", "O2=x1g", "O2=1,5g", "O2=1Mol", "O2=1G"}) {
    const Outcome o = run({"yield", "H2 + O2 -> H2O", "H2=1mol", amount});
    EXPECT_EQ(o.status, 2) << amount;
    EXPECT_EQ(o.out, "") << amount;
    EXPECT_EQ(o.err.rfind("stoich: error: not an amount: \"" + std::string(amount) + "\"", 0), 0u)
        << o.err;
  }
}

}  // namespace
