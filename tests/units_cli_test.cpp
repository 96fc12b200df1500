// The amount notation, targets, percent yields, volumes, units and
// significant figures of stoich yield, and stoich solution, as processes:
// standard output, standard error and exit status, byte for byte.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_stoich.h"

namespace {

using stoich_test::Case;
using stoich_test::CommandLine;

INSTANTIATE_TEST_SUITE_P(
    Units, CommandLine,
    ::testing::Values(
        Case{"YieldTargets",
             {"yield", "--sig-figs", "N2 + 3 H2 -> 2 NH3", "NH3=10.0g"},
             "",
             "N2 + 3 H2 -> 2 NH3\n"
             "extent: 0.294 mol\n"
             "targets: NH3\n"
             "species  coefficient      role  given/mol  moles  grams\n"
             "N2                 1  required          -  0.294   8.22\n"
             "H2                 3  required          -  0.881   1.78\n"
             "NH3                2   product      0.587  0.587   10.0\n",
             "",
             0},
        Case{"YieldPercent",
             {"yield", "--actual", "NH3=8.5g", "N2 + 3 H2 -> 2 NH3", "N2=10.0g", "H2=5.0g"},
             "",
             "N2 + 3 H2 -> 2 NH3\n"
             "extent: 0.356964 mol\n"
             "limiting: N2\n"
             "species  coefficient      role  given/mol     moles    grams\n"
             "N2                 1  limiting   0.356964         0        0\n"
             "H2                 3    excess    2.48016   1.40927  2.84108\n"
             "NH3                2   product          -  0.713929  12.1589\n"
             "percent yield of NH3: 69.9075 %\n",
             "",
             0},
        Case{"YieldVolumesInUnits",
             {"yield", "--gas-state", "SATP", "--unit", "mL", "--unit", "mg",
              "Zn + 2 HCl -> ZnCl2 + H2(g)", "HCl=25.0mL@0.100M"},
             "",
             "Zn + 2 HCl -> ZnCl2 + H2(g)\n"
             "extent: 0.00125 mol\n"
             "limiting: HCl\n"
             "gas volumes at SATP (298.15 K, 100 kPa)\n"
             "species  coefficient       role  given/mol    moles      mg  volume/mL\n"
             "Zn                 1  not given          -  0.00125  81.725          -\n"
             "HCl                2   limiting     0.0025        0       0          0\n"
             "ZnCl2              1    product          -  0.00125  170.35          -\n"
             "H2                 1    product          -  0.00125    2.52     30.987\n",
             "",
             0},
        Case{"YieldGasGiven",
             {"yield", "C3H8(g) + 5 O2(g) -> 3 CO2(g) + 4 H2O(l)", "O2=2.50L@273.15K,100kPa",
              "C3H8=1g"},
             "",
             "C3H8(g) + 5 O2(g) -> 3 CO2(g) + 4 H2O(l)\n"
             "extent: 0.0220158 mol\n"
             "limiting: O2\n"
             "gas volumes at 273.15K,100kPa (273.15 K, 100 kPa)\n"
             "species  coefficient      role  given/mol        moles      grams   volume/L\n"
             "C3H8               1    excess  0.0226773  0.000661472  0.0291689  0.0150227\n"
             "O2                 5  limiting   0.110079            0          0          0\n"
             "CO2                3   product          -    0.0660474    2.90668        1.5\n"
             "H2O                4   product          -    0.0880632    1.58646          -\n",
             "",
             0},
        Case{"YieldPercentJson",
             {"yield", "--json", "--actual", "H2(g)=20.0mL@25C,1atm", "Zn + 2 HCl -> ZnCl2 + H2(g)",
              "HCl=25.0mL@0.100M"},
             "",
             "{\"input\":\"Zn + 2 HCl -> ZnCl2 + H2(g) "
             "HCl=25.0mL@0.100M\",\"weights\":\"standard\",\"equation\":\"Zn + 2 HCl -> ZnCl2 + "
             "H2(g)\",\"species\":[\"Zn\",\"HCl\",\"ZnCl2\",\"H2\"],\"coefficients\":[1,2,1,1],"
             "\"extent\":0.0012500000000000002,\"limiting\":[\"HCl\"],\"amounts\":[{\"formula\":"
             "\"Zn\",\"coefficient\":1,\"role\":\"reactant\",\"given\":null,\"moles\":0."
             "0012500000000000002,\"grams\":0.081725,\"litres\":null},{\"formula\":\"HCl\","
             "\"coefficient\":2,\"role\":\"reactant\",\"given\":0.0025000000000000005,\"moles\":0."
             "0,\"grams\":0.0,\"litres\":0.0},{\"formula\":\"ZnCl2\",\"coefficient\":1,\"role\":"
             "\"product\",\"given\":null,\"moles\":0.0012500000000000002,\"grams\":0."
             "17035000000000003,\"litres\":null},{\"formula\":\"H2\",\"coefficient\":1,\"role\":"
             "\"product\",\"given\":null,\"moles\":0.0012500000000000002,\"grams\":0."
             "0025200000000000005,\"litres\":null}],\"actual\":\"H2\",\"percent_yield\":65."
             "39847123772176}\n",
             "",
             0},
        Case{"YieldGasStateJson",
             {"yield", "--json", "O2(g) + 2 H2(g) -> 2 H2O(l)", "O2=1.00L@STP", "H2=1.00L@STP"},
             "",
             "{\"input\":\"O2(g) + 2 H2(g) -> 2 H2O(l) O2=1.00L@STP "
             "H2=1.00L@STP\",\"weights\":\"standard\",\"equation\":\"O2(g) + 2 H2(g) -> 2 "
             "H2O(l)\",\"species\":[\"O2\",\"H2\",\"H2O\"],\"coefficients\":[1,2,2],\"extent\":0."
             "0220158072565854,\"limiting\":[\"H2\"],\"amounts\":[{\"formula\":\"O2\","
             "\"coefficient\":1,\"role\":\"reactant\",\"given\":0.0440316145131708,\"moles\":0."
             "0220158072565854,\"grams\":0.7044618005962197,\"litres\":0.4999999999999999},{"
             "\"formula\":\"H2\",\"coefficient\":2,\"role\":\"reactant\",\"given\":0."
             "0440316145131708,\"moles\":0.0,\"grams\":0.0,\"litres\":0.0},{\"formula\":\"H2O\","
             "\"coefficient\":2,\"role\":\"product\",\"given\":null,\"moles\":0.0440316145131708,"
             "\"grams\":0.793229535454772,\"litres\":null}],\"gas_state\":{\"text\":\"STP (273.15 "
             "K, 100 kPa)\",\"kelvin\":273.15,\"pascals\":100000.0}}\n",
             "",
             0},
        Case{"YieldBothSidesRefused",
             {"yield", "-"},
             "N2 + 3 H2 -> 2 NH3 N2=1g NH3=10g\nN2 + 3 H2 -> 2 NH3 N2=1g\nN2 + 3 H2 -> 2 NH3 "
             "N2=1L@0M\n",
             "N2 + 3 H2 -> 2 NH3\n"
             "extent: 0.0356964 mol\n"
             "limiting: N2\n"
             "species  coefficient       role  given/mol      moles     grams\n"
             "N2                 1   limiting  0.0356964          0         0\n"
             "H2                 3  not given          -   0.107089  0.215892\n"
             "NH3                2    product          -  0.0713929   1.21589\n",
             "stoich: error: line 1: at position 26: N2 is a reactant and NH3 a product: give "
             "amounts of reactants, for what they form, or of products, for what they take, not "
             "both\n"
             "  N2 + 3 H2 -> 2 NH3 N2=1g NH3=10g\n"
             "                           ^\n"
             "stoich: error: line 3: at position 26: a molarity of 0\n"
             "  N2 + 3 H2 -> 2 NH3 N2=1L@0M\n"
             "                           ^\n",
             1},
        Case{"YieldActualOfAReactant",
             {"yield", "--actual", "N2=8.5g", "N2 + 3 H2 -> 2 NH3", "N2=1g"},
             "",
             "",
             "stoich: error: --actual N2=8.5g: N2 is a reactant: a percent yield is of a product "
             "obtained\n",
             1},
        Case{"YieldBadUnitOption",
             {"yield", "--unit", "lb", "N2 + 3 H2 -> 2 NH3", "NH3=10g"},
             "",
             "",
             "stoich: error: --unit: lb not in {g,mg,ug,µg,kg,mol,mmol,umol,µmol,L,mL,uL,µL}\n"
             "Run 'stoich yield --help' for more.\n",
             2},
        Case{"YieldBadGasStateOption",
             {"yield", "--gas-state", "stp", "N2 + 3 H2 -> 2 NH3", "NH3=10g"},
             "",
             "",
             "stoich: error: --gas-state: not a gas state: \"stp\": an unknown gas state \"stp\": "
             "write STP (273.15 K, 100 kPa), SATP (298.15 K, 100 kPa) or a temperature and a "
             "pressure, as 273.15K,100kPa\n"
             "Run 'stoich yield --help' for more.\n",
             2},
        Case{"YieldBadActualOption",
             {"yield", "--actual", "NH3=8.5", "N2 + 3 H2 -> 2 NH3", "N2=1g"},
             "",
             "",
             "stoich: error: --actual: not an amount: \"NH3=8.5\": a missing unit: write g, mg, "
             "ug, kg, mol, mmol, umol, or L, mL, uL with '@' after the number\n"
             "Run 'stoich yield --help' for more.\n",
             2},
        Case{"YieldMalformedGasOperand",
             {"yield", "Zn + 2 HCl -> ZnCl2 + H2", "HCl=25.0mL@STP1"},
             "",
             "",
             "stoich: error: not an amount: \"HCl=25.0mL@STP1\": an unknown gas state \"STP1\": "
             "write STP (273.15 K, 100 kPa), SATP (298.15 K, 100 kPa) or a temperature and a "
             "pressure, as 273.15K,100kPa\n"
             "Run 'stoich yield --help' for more.\n",
             2},
        Case{"Solution",
             {"solution", "NaCl", "0.200M", "500mL"},
             "",
             "NaCl: 58.440 g/mol\n"
             "mass: 5.844 g\n"
             "moles: 0.1 mol\n"
             "volume: 500 mL\n"
             "molarity: 0.2 M\n",
             "",
             0},
        Case{"SolutionMolarity",
             {"solution", "NaCl", "5.844g", "500mL"},
             "",
             "NaCl: 58.440 g/mol\n"
             "mass: 5.844 g\n"
             "moles: 0.1 mol\n"
             "volume: 500 mL\n"
             "molarity: 0.2 M\n",
             "",
             0},
        Case{"SolutionVolumeToSigFigs",
             {"solution", "--sig-figs", "NaCl", "5.844g", "0.200M"},
             "",
             "NaCl: 58.440 g/mol\n"
             "mass: 5.84 g\n"
             "moles: 0.100 mol\n"
             "volume: 0.500 L\n"
             "molarity: 0.200 M\n",
             "",
             0},
        Case{"Dilution",
             {"solution", "--dilute", "12.0M", "0.500M", "250mL"},
             "",
             "stock: 12 M, 10.4167 mL\n"
             "final: 0.5 M, 250 mL\n",
             "",
             0},
        Case{"DilutionToSigFigs",
             {"solution", "--dilute", "--sig-figs", "12.0M", "0.500M", "250mL"},
             "",
             "stock: 12.0 M, 10.4 mL\n"
             "final: 0.500 M, 250. mL\n",
             "",
             0},
        // As textbooks type them: a blank before the unit, in an operand or as
        // one of its own; operands with blanks around; a point that makes a
        // whole number's zeros count, in and out.
        Case{"TextbookTypingSolution",
             {"solution", "--sig-figs", " NaCl", "5.844 g", "0.200", "M "},
             "",
             "NaCl: 58.440 g/mol\n"
             "mass: 5.84 g\n"
             "moles: 0.100 mol\n"
             "volume: 0.500 L\n"
             "molarity: 0.200 M\n",
             "",
             0},
        Case{"TextbookTypingYield",
             {"yield", "--sig-figs", " N2 + 3 H2 -> 2 NH3", "N2=280.", "g"},
             "",
             "N2 + 3 H2 -> 2 NH3\n"
             "extent: 10.0 mol\n"
             "limiting: N2\n"
             "species  coefficient       role  given/mol  moles  grams\n"
             "N2                 1   limiting       10.0      0      0\n"
             "H2                 3  not given          -   30.0   60.4\n"
             "NH3                2    product          -   20.0   340.\n",
             "",
             0},
        // A coefficient before a symbol that is also a unit stays a coefficient.
        Case{"CoefficientBeforeKelvin",
             {"yield", "--sig-figs", "2 K + Cl2 -> 2 KCl", "K=3.910 g"},
             "",
             "2 K + Cl2 -> 2 KCl\n"
             "extent: 0.05000 mol\n"
             "limiting: K\n"
             "species  coefficient       role  given/mol    moles  grams\n"
             "K                  2   limiting     0.1000        0      0\n"
             "Cl2                1  not given          -  0.05000  3.545\n"
             "KCl                2    product          -   0.1000  7.455\n",
             "",
             0},
        Case{"ByteOrderMark",
             {"solution", "-"},
             "\xEF\xBB\xBFNaCl 0.200 M 500 mL\nNaCl 1,5g 0.200M\n",
             "NaCl: 58.440 g/mol\n"
             "mass: 5.844 g\n"
             "moles: 0.1 mol\n"
             "volume: 500 mL\n"
             "molarity: 0.2 M\n",
             "stoich: error: line 2: at position 7: a decimal comma: write 1.5\n"
             "  NaCl 1,5g 0.200M\n"
             "        ^\n",
             1},
        Case{"SolutionJson",
             {"solution", "--json", "-"},
             "NaCl 0.200M 500mL\nKBr 66.0g\n",
             "{\"input\":\"NaCl 0.200M "
             "500mL\",\"weights\":\"standard\",\"formula\":\"NaCl\",\"molar_mass\":58.44,\"grams\":"
             "5.844,\"moles\":0.1,\"litres\":0.5,\"molarity\":0.2,\"found\":\"grams\"}\n"
             "{\"input\":\"KBr 66.0g\",\"error\":{\"message\":\"write the species and two of its "
             "mass (or moles), volume and molarity, as NaCl 0.200M 500mL\",\"position\":10}}\n",
             "stoich: error: line 2: at position 10: write the species and two of its mass (or "
             "moles), volume and molarity, as NaCl 0.200M 500mL\n"
             "  KBr 66.0g\n"
             "           ^\n",
             1},
        Case{"DilutionJson",
             {"solution", "--dilute", "--json", "1.59M", "0.100M", "5.00L"},
             "",
             "{\"input\":\"1.59M 0.100M "
             "5.00L\",\"stock_molarity\":1.59,\"stock_litres\":0.31446540880503143,\"final_"
             "molarity\":0.1,\"final_litres\":5.0,\"found\":\"stock_litres\"}\n",
             "",
             0},
        Case{"SolutionFaults",
             {"solution", "-"},
             "NaCl 0.2M 0.3M\nNaCl 0.2M 0mL\nXy 1g 1L\nNaCl 1g 1L 1M\nNaCl 0.2M 500mL\n",
             "NaCl: 58.440 g/mol\n"
             "mass: 5.844 g\n"
             "moles: 0.1 mol\n"
             "volume: 500 mL\n"
             "molarity: 0.2 M\n",
             "stoich: error: line 1: at position 11: two molarities: write the species and two of "
             "its mass (or moles), volume and molarity, as NaCl 0.200M 500mL\n"
             "  NaCl 0.2M 0.3M\n"
             "            ^\n"
             "stoich: error: line 2: at position 11: a volume of 0\n"
             "  NaCl 0.2M 0mL\n"
             "            ^\n"
             "stoich: error: line 3: at position 1: unknown element symbol \"Xy\"\n"
             "  Xy 1g 1L\n"
             "  ^\n"
             "stoich: error: line 4: at position 12: a fourth value: write the species and two of "
             "its mass (or moles), volume and molarity, as NaCl 0.200M 500mL\n"
             "  NaCl 1g 1L 1M\n"
             "             ^\n",
             1},
        Case{"DilutionCannotConcentrate",
             {"solution", "--dilute", "0.5M", "12.0M", "250mL"},
             "",
             "",
             "stoich: error: the final molarity is above the stock's: a dilution can only lower "
             "it\n",
             1},
        Case{"SolutionMalformedOperand",
             {"solution", "NaCl", "0.2Q", "5mL"},
             "",
             "",
             "stoich: error: not a quantity: \"0.2Q\": an unknown unit \"Q\": write g, mg, ug, kg, "
             "mol, mmol, umol, or L, mL, uL with '@'\n"
             "Run 'stoich solution --help' for more.\n",
             2}),
    [](const ::testing::TestParamInfo<Case>& case_info) {
      return std::string(case_info.param.name);
    });

}  // namespace
