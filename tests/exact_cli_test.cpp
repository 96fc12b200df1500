// stoich exact and stoich isotopes on the command line: exact masses, m/z of
// adducts and charged formulas, labelled formulas, fine structures and
// centroids, their JSON, and what each refuses. Standard output, standard
// error and exit status, byte for byte.
#include <gtest/gtest.h>

#include "run_stoich.h"
#include "test_names.h"

namespace {

using stoich_test::Case;
using stoich_test::CommandLine;

INSTANTIATE_TEST_SUITE_P(
    Exact, CommandLine,
    ::testing::Values(
        Case{"MonoisotopicNominalAndMostAbundant",
             {"exact", "C8H10N4O2"},
             "",
             "C8H10N4O2\n"
             "  monoisotopic mass  194.080376 u\n"
             "  nominal mass       194 u\n"
             "  most abundant      194.080376 u (89.57 %)\n",
             "",
             0},
        Case{"AdductsAsMzWithTheElectronCounted",
             {"exact", "--adduct", "[M+H]+", "C8H10N4O2", "[13C]6H12O6"},
             "",
             "C8H11N4O2^+ ([M+H]+ of C8H10N4O2)\n"
             "  monoisotopic m/z   195.087652\n"
             "  nominal mass       195 u\n"
             "  most abundant m/z  195.087652 (89.56 %)\n"
             "\n"
             "[13C]6H13O6^+ ([M+H]+ of [13C]6H12O6)\n"
             "  monoisotopic m/z   187.090794\n"
             "  nominal mass       187 u\n"
             "  most abundant m/z  187.090794 (98.38 %)\n",
             "",
             0},
        Case{"AChargeInTheFormula",
             {"exact", "C8H11N4O2+"},
             "",
             "C8H11N4O2^+ (C8H11N4O2+)\n"
             "  monoisotopic m/z   195.087652\n"
             "  nominal mass       195 u\n"
             "  most abundant m/z  195.087652 (89.56 %)\n",
             "",
             0},
        Case{"Json",
             {"exact", "--json", "--adduct", "[M+Na]+", "C8H10N4O2"},
             "",
             "{\"input\":\"C8H10N4O2\",\"weights\":\"standard\",\"formula\":\"C8H10N4O2\","
             "\"adduct\":\"[M+Na]+\",\"ion\":\"C8H10N4NaO2^+\",\"charge\":1,\"mz\":true,"
             "\"monoisotopic\":217.06959627654092,\"nominal\":217,"
             "\"most_abundant\":217.06959627654092,\"most_abundant_percent\":89.57271461419856}\n",
             "",
             0},
        Case{"AMalformedAdductIsAUsageError",
             {"exact", "--adduct", "[M+H", "C8H10N4O2"},
             "",
             "",
             "stoich: error: --adduct: at position 1: an unclosed '[': \"[M+H\"\n"
             "Run 'stoich exact --help' for more.\n",
             2},
        // The adduct is read once, with the table chosen.
        Case{"AnAdductOfTheOtherTableIsAUsageError",
             {"isotopes", "--weights", "original", "--adduct", "[M+Ra]+", "H2O"},
             "",
             "",
             "stoich: error: --adduct: at position 4: \"Ra\" is not in the original table of atomic "
             "weights; the standard table has it: use --weights standard: \"[M+Ra]+\"\n"
             "Run 'stoich isotopes --help' for more.\n",
             2},
        Case{"AnAdductTakingAwayWhatIsNotThere",
             {"exact", "--adduct", "[M+H-H2O]+", "CH4"},
             "",
             "",
             "stoich: error: the adduct [M+H-H2O]+ takes away more O than the molecule has\n",
             1},
        Case{"NoExactMassWithoutNaturalIsotopes",
             {"exact", "TcO4-", "[99Tc]O4-"},
             "",
             "O4[99Tc]^- ([99Tc]O4-)\n"
             "  monoisotopic m/z   162.886457\n"
             "  nominal mass       163 u\n"
             "  most abundant m/z  162.886457 (99.05 %)\n",
             "stoich: error: Tc has no natural isotopic composition, and so no exact mass: name "
             "one of its isotopes, as [99Tc]\n",
             1}),
    test_names::ByValue{64});

INSTANTIATE_TEST_SUITE_P(
    Isotopes, CommandLine,
    ::testing::Values(
        Case{"EveryIsotopologueOfWater",
             {"isotopes", "--coverage", "1", "H2O"},
             "",
             "H2O: 9 isotopologues, covering 100.0000 %\n"
             "  mass            abundance        relative\n"
             "  18.010565         99.7310          100.00\n"
             "  19.014782          0.0379            0.04\n"
             "  19.016841          0.0311            0.03\n"
             "  20.014810          0.2000            0.20\n"
             "  20.021059       0.0000118       0.0000118\n"
             "  20.023118      0.00000242      0.00000243\n"
             "  21.021086          0.0001       0.0000625\n"
             "  21.027335  0.000000000919  0.000000000922\n"
             "  22.027363   0.00000000485   0.00000000487\n",
             "",
             0},
        Case{"CentroidedByResolvingPower",
             {"isotopes", "--resolution", "5000", "C8H10N4O2"},
             "",
             "C8H10N4O2: 8 isotopologues, covering 99.9167 %; centroided at resolution 5000: 3 "
             "peaks\n"
             "  mass        abundance  relative\n"
             "  194.080376    89.5727    100.00\n"
             "  195.082908     9.5520     10.66\n"
             "  196.085025     0.7920      0.88\n",
             "",
             0},
        Case{"BinsOfAnIon",
             {"isotopes", "--bin", "1", "--adduct", "[M+2H]2+", "C8H10N4O2"},
             "",
             "C8H12N4O2^2+ ([M+2H]2+ of C8H10N4O2): 8 isotopologues, covering 99.9135 %; "
             "centroided at bin 1: 2 peaks\n"
             "  m/z        abundance  relative\n"
             "  98.047464    89.5448    100.00\n"
             "  98.586996    10.3687     11.58\n",
             "",
             0},
        Case{"Json",
             {"isotopes", "--json", "CH4"},
             "",
             "{\"input\":\"CH4\",\"weights\":\"standard\",\"formula\":\"CH4\",\"adduct\":null,"
             "\"ion\":null,\"charge\":0,\"mz\":false,\"coverage\":0.999,"
             "\"covered\":0.9993771855145763,\"isotopologues\":2,\"centroid\":null,"
             "\"centroid_value\":null,\"peaks\":[{\"mass\":16.031300127592,"
             "\"probability\":0.9883060850534459,\"percent\":98.83060850534459,\"relative\":100.0},"
             "{\"mass\":17.034654962932,\"probability\":0.01107110046113048,"
             "\"percent\":1.1071100461130479,\"relative\":1.1202096828667987}]}\n",
             "",
             0},
        Case{"CoverageAboveZeroAndAtMostOne",
             {"isotopes", "--coverage", "0", "CH4"},
             "",
             "",
             "stoich: error: --coverage: must be above 0 and at most 1, not 0\n"
             "Run 'stoich isotopes --help' for more.\n",
             2},
        Case{"OneWayOfCentroiding",
             {"isotopes", "--resolution", "1", "--bin", "1", "CH4"},
             "",
             "",
             "stoich: error: --resolution excludes --bin\n"
             "Run 'stoich isotopes --help' for more.\n",
             2},
        // Refused before the work, the estimate and the option that would allow it said.
        Case{"TooManyToEnumerate",
             {"isotopes", "--coverage", "1", "C1000H2000O500"},
             "",
             "",
             "stoich: error: the fine structure would hold about 260000000000 isotopologues, more than the "
             "limit of 20000000: ask for a lower coverage or a higher --max-peaks\n",
             1},
        Case{"BeyondTheLimitsGiven",
             {"isotopes", "--max-peaks", "7", "--max-memory", "0.1", "C8H10N4O2", "CH4"},
             "",
             "CH4: 2 isotopologues, covering 99.9377 %\n"
             "  mass       abundance  relative\n"
             "  16.031300    98.8306    100.00\n"
             "  17.034655     1.1071      1.12\n",
             "stoich: error: the fine structure would hold about 8 isotopologues, more than the limit of 7: "
             "ask for a lower coverage or a higher --max-peaks\n",
             1},
        Case{"MemoryLimit",
             {"isotopes", "--max-memory", "0.1", "--coverage", "0.99", "Sn20"},
             "",
             "",
             "stoich: error: the fine structure would take about 32 MB of memory, more than the limit of 0.1 MB"
             ": ask for a lower coverage or a higher --max-memory (MB)\n",
             1},
        Case{"WholeNumberOfPeaks",
             {"isotopes", "--max-peaks", "2.5", "CH4"},
             "",
             "",
             "stoich: error: --max-peaks: a whole number of isotopologues\n"
             "Run 'stoich isotopes --help' for more.\n",
             2}),
    test_names::ByValue{64});

INSTANTIATE_TEST_SUITE_P(
    Labels, CommandLine,
    ::testing::Values(Case{"LabelledFormulasWeighTheirIsotopes",
                           {"mass", "[13C]6H12O6", "CD3OD", "[13C]"},
                           "",
                           "[13C]6H12O6: 186.110 g/mol\n"
                           "  [13C]   6  78.020 g/mol  41.92 %\n"
                           "  H      12  12.096 g/mol   6.50 %\n"
                           "  O       6  95.994 g/mol  51.58 %\n"
                           "\n"
                           "C[2H]4O (CD3OD): 36.066 g/mol\n"
                           "  C     1  12.011 g/mol  33.30 %\n"
                           "  [2H]  4   8.056 g/mol  22.34 %\n"
                           "  O     1  15.999 g/mol  44.36 %\n"
                           "\n"
                           "[13C]: 13.003 g/mol\n"
                           "  [13C]  1  13.003 g/mol  100.00 %\n",
                           "",
                           0},
                      Case{"AnIsotopeTheTableLacks",
                           {"mass", "[15C]H4"},
                           "",
                           "",
                           "stoich: error: at position 1: no isotope [15C] in the table of "
                           "isotopes (data/isotopes.tsv)\n"
                           "  [15C]H4\n"
                           "  ^\n",
                           1}),
    test_names::ByValue{64});

}  // namespace
