// The one error type, as the formula, composition and empirical routines
// raise it: for each bad input its class, code, offset, reason, names and
// message. The calculator prints "at position N: " and the reason, so the
// reason must be the message without the routine's name and the position.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <stoichiometry/candidates.h>
#include <stoichiometry/composition.h>
#include <stoichiometry/element.h>
#include <stoichiometry/empirical.h>
#include <stoichiometry/error.h>
#include <stoichiometry/formula.h>

namespace {

// Values worked out with the original table (Element's).
constexpr stoich::WeightTable kOriginal = stoich::WeightTable::original;

using stoich::errc;

enum class Kind { input, no_answer };

struct BadCase {
  BadCase(const char* name_, std::function<void()> call_, Kind kind_, errc code_,
          std::optional<std::size_t> offset_, std::string reason_,
          std::vector<std::string> names_ = {}, std::string what_ = {})
      : name(name_),
        call(std::move(call_)),
        kind(kind_),
        code(code_),
        offset(offset_),
        reason(std::move(reason_)),
        names(std::move(names_)),
        what(std::move(what_)) {}

  const char* name;
  std::function<void()> call;
  Kind kind;
  errc code;
  std::optional<std::size_t> offset;
  std::string reason;
  std::vector<std::string> names;
  // The whole message where a routine of element.h puts its name first;
  // otherwise "at position N: REASON", or the reason alone.
  std::string what;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

std::string message_of(const BadCase& c) {
  if (!c.what.empty()) return c.what;
  if (!c.offset) return c.reason;
  return "at position " + std::to_string(*c.offset + 1) + ": " + c.reason;
}

class Refuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(Refuses, WithCodeOffsetAndReason) {
  const BadCase& c = GetParam();
  try {
    c.call();
    ADD_FAILURE() << c.name << ": accepted";
  } catch (const stoich::error& e) {
    const auto* standard = dynamic_cast<const std::exception*>(&e);
    ASSERT_NE(standard, nullptr);
    if (c.kind == Kind::input) {
      EXPECT_NE(dynamic_cast<const std::invalid_argument*>(&e), nullptr) << c.name;
      EXPECT_NE(dynamic_cast<const stoich::input_error*>(&e), nullptr) << c.name;
    } else {
      EXPECT_NE(dynamic_cast<const std::domain_error*>(&e), nullptr) << c.name;
      EXPECT_NE(dynamic_cast<const stoich::no_answer*>(&e), nullptr) << c.name;
    }
    EXPECT_EQ(stoich::code_name(e.code()), std::string(stoich::code_name(c.code))) << c.name;
    EXPECT_EQ(e.offset(), c.offset) << c.name;
    EXPECT_EQ(e.reason(), c.reason) << c.name;
    EXPECT_EQ(e.names(), c.names) << c.name;
    EXPECT_EQ(standard->what(), message_of(c)) << c.name;
  }
}

stoich::Species hand_made(const char* symbol) {
  stoich::Species s;
  s.counts = {{"H", 2}, {symbol, 1}};
  return s;
}

stoich::EmpiricalOptions ratio_rule(double tolerance = 0.05) {
  stoich::EmpiricalOptions options;
  options.rule = stoich::EmpiricalRule::ratio;
  options.tolerance = tolerance;
  return options;
}

// The back-checked rule, whose refusals these cases hold.
stoich::EmpiricalOptions checked_rule() {
  stoich::EmpiricalOptions options;
  options.rule = stoich::EmpiricalRule::checked;
  return options;
}

stoich::EmpiricalOptions with_molar_mass(double molar_mass) {
  stoich::EmpiricalOptions options = checked_rule();
  options.molar_mass = molar_mass;
  return options;
}

stoich::EmpiricalOptions up_to(std::uint64_t max_multiplier) {
  stoich::EmpiricalOptions options = checked_rule();
  options.max_multiplier = max_multiplier;
  return options;
}

stoich::Composition read(const char* text) { return stoich::read_composition(text); }

stoich::MolecularSearch original_search() {
  stoich::MolecularSearch search;
  search.weights = kOriginal;
  return search;
}

constexpr auto kInput = Kind::input;
constexpr auto kNoAnswer = Kind::no_answer;
const std::optional<std::size_t> kNowhere;

INSTANTIATE_TEST_SUITE_P(
    Inputs, Refuses,
    ::testing::Values(
        // The formula reader.
        BadCase{"EmptyFormula", [] { stoich::read_species(""); }, kInput, errc::syntax, kNowhere,
                "the formula is empty"},
        BadCase{"Blank", [] { stoich::read_species("H2 O"); }, kInput, errc::syntax, 2,
                "an unexpected ' '"},
        BadCase{"UnknownSymbol",
                [] { stoich::read_species("NaXx2"); },
                kInput,
                errc::unknown_element,
                2,
                "unknown element symbol \"Xx\"",
                {"Xx"}},
        BadCase{"NotInTheTable",
                [] { stoich::summarize("Po", kOriginal); },
                kInput,
                errc::unknown_element,
                0,
                "\"Po\" is not in the original table of atomic weights; the standard table has "
                "it",
                {"Po"}},
        BadCase{"InNeitherTable",
                [] { stoich::summarize("CaXx", stoich::WeightTable::standard); },
                kInput,
                errc::unknown_element,
                2,
                "unknown element symbol \"Xx\"",
                {"Xx"}},
        BadCase{"DecimalCount", [] { stoich::read_species("C1.5H3"); }, kInput, errc::syntax, 2,
                "\"1.5\" reads as a decimal count, and counts are whole numbers; for C1 joined "
                "with 5 H3 as in a hydrate, write C1\u00B75H3 or C1*5H3"},
        BadCase{"CountWritten", [] { stoich::read_species("H18446744073709551616"); }, kInput,
                errc::syntax, 1, "a count too large to hold"},
        BadCase{"Total", [] { stoich::molar_mass("H18446744073709551615H"); }, kInput,
                errc::overflow, 21, "a total of H too large to hold"},
        BadCase{"GroupTotal", [] { stoich::mass_composition("((H)4294967296)4294967296"); }, kInput,
                errc::overflow, 1, "a group whose counts are too large to hold"},
        BadCase{"CountAndCharge", [] { stoich::read_species("Fe3+"); }, kInput, errc::syntax, 2,
                "\"Fe3+\": a count and a charge run together; write Fe^3+ for a charge of 3+, or "
                "Fe3^+ for a charge of 1+"},
        BadCase{"ChargeWithoutCharges", [] { stoich::element_counts("SO4^2-"); }, kInput,
                errc::syntax, 3, "an unexpected '^'"},
        BadCase{"HandMadeSpecies",
                [] { stoich::molar_mass(hand_made("Xx")); },
                kInput,
                errc::unknown_element,
                kNowhere,
                "unknown element symbol \"Xx\"",
                {"Xx"}},
        // The routines of element.h keep their messages.
        BadCase{"RootEmptyFormula",
                [] { find_empirical(""); },
                kInput,
                errc::syntax,
                kNowhere,
                "the formula is empty",
                {},
                "find_empirical: the formula is empty"},
        BadCase{"RootBlank",
                [] { find_empirical("H2 O"); },
                kInput,
                errc::syntax,
                2,
                "an unexpected ' '",
                {},
                "find_empirical: at position 3: an unexpected ' '"},
        BadCase{"RootUnknown",
                [] { find_empirical("NaClPo"); },
                kInput,
                errc::unknown_element,
                4,
                "unknown element symbol \"Po\"",
                {"Po"},
                "find_empirical: at position 5: unknown element symbol \"Po\""},
        BadCase{"RootEmptyComposition",
                [] { empirical_formula({}); },
                kInput,
                errc::bad_value,
                kNowhere,
                "the composition is empty",
                {},
                "empirical_formula: the composition is empty"},
        BadCase{"RootTolerance",
                [] {
                  empirical_formula({{"H", 1.0}}, 0.7);
                },
                kInput,
                errc::bad_value,
                kNowhere,
                "the tolerance must lie between 0 and 0.5, not 0.7",
                {},
                "empirical_formula: the tolerance must lie between 0 and 0.5, not 0.7"},
        BadCase{"RootShare",
                [] {
                  empirical_formula({{"H", 1.0}, {"O", -2.0}});
                },
                kInput,
                errc::bad_value,
                kNowhere,
                "the share of O must be a positive finite number",
                {"O"},
                "empirical_formula: the share of O must be a positive finite number"},
        BadCase{"RootTooAbundant",
                [] {
                  empirical_formula({{"H", 1e300}, {"O", 1e-300}});
                },
                kNoAnswer,
                errc::overflow,
                kNowhere,
                "H is too abundant beside O for a formula in whole numbers",
                {"H", "O"},
                "empirical_formula: H is too abundant beside O for a formula in whole numbers"},
        BadCase{"RootNoMultiplier",
                [] {
                  empirical_formula({{"H", 1.0049 * 1.008}, {"O", 15.999}}, 0.001);
                },
                kNoAnswer,
                errc::no_fit,
                kNowhere,
                "no multiplier up to 100 brings every ratio within 0.001 of a whole number",
                {},
                "empirical_formula: no multiplier up to 100 brings every ratio within 0.001 of a "
                "whole number"},
        // Compositions as text.
        BadCase{"NoShares", [] { read("  "); }, kInput, errc::syntax, 0,
                "no shares: write SYMBOL=NUMBER ..."},
        BadCase{"BadNumber", [] { read("C=40 H=4o"); }, kInput, errc::syntax, 8,
                "an unexpected 'o' in the number"},
        BadCase{"ShareOfUnknown",
                [] { read("C=40 Xx=5"); },
                kInput,
                errc::unknown_element,
                5,
                "unknown element symbol \"Xx\"",
                {"Xx"}},
        BadCase{"HugeShare", [] { stoich::read_share("C=1e400"); }, kInput, errc::bad_value, 2,
                "a number too large or too small for a double"},
        BadCase{"ShareTwice",
                [] { read("C=40 H=6 C=1"); },
                kInput,
                errc::duplicate,
                9,
                "C is given twice, first at position 1",
                {"C"}},
        // The entry point and its searches.
        BadCase{"Tolerance", [] { stoich::empirical(read("C=40 H=6.7"), ratio_rule(0.5)); }, kInput,
                errc::bad_value, kNowhere, "the tolerance must lie between 0 and 0.5, not 0.5"},
        BadCase{"RatioRuleTwice",
                [] {
                  stoich::empirical({{"O", 40, 0}, {"O", 60, 0}}, ratio_rule());
                },
                kInput,
                errc::duplicate,
                kNowhere,
                "O is given twice",
                {"O"}},
        // The likelihood rule, the default: the same refusals of what was
        // given, and no fit named after the closest formula.
        BadCase{"LikelihoodZeroShare",
                [] {
                  stoich::empirical({{"C", 0, 1}, {"H", 60, 1}});
                },
                kInput,
                errc::bad_value,
                kNowhere,
                "the share of C must be a positive finite number, not 0",
                {"C"}},
        BadCase{"LikelihoodUnknownSymbol",
                [] {
                  stoich::empirical({{"Xx", 40, 1}, {"H", 60, 1}});
                },
                kInput,
                errc::unknown_element,
                kNowhere,
                "unknown element symbol \"Xx\"",
                {"Xx"}},
        BadCase{"LikelihoodNoFit",
                [] { stoich::empirical(read("C=50.0 H=50.0")); },
                kNoAnswer,
                errc::no_fit,
                kNowhere,
                "no formula that can exist fits the composition; the closest, CH12, is off by "
                "0.176 points but cannot exist by the valence rules",
                {"CH12"}},
        BadCase{"LikelihoodMissesByMoreThan2Points",
                [] { stoich::empirical(read("C=10.0 O=10.0 H=80.0")); },
                kNoAnswer,
                errc::no_fit,
                kNowhere,
                "no formula that can exist comes within 2 points of every share; the closest "
                "that can, CH4O, misses H by 67.42 points",
                {"CH4O"}},
        BadCase{"CheckedTwice",
                [] {
                  stoich::empirical({{"O", 40, 0}, {"O", 60, 0}});
                },
                kInput,
                errc::duplicate,
                kNowhere,
                "O is given twice",
                {"O"}},
        BadCase{"NoPrecision",
                [] {
                  stoich::empirical(stoich::composition_of({{"C", 40.0}}), checked_rule());
                },
                kInput, errc::bad_value, kNowhere,
                "a composition without the precision of its shares needs a limit"},
        BadCase{"ZeroShare",
                [] {
                  stoich::empirical({{"C", 0, 1}, {"H", 60, 1}}, checked_rule());
                },
                kInput,
                errc::bad_value,
                kNowhere,
                "the share of C must be a positive finite number, not 0",
                {"C"}},
        BadCase{"Multipliers", [] { stoich::empirical(read("C=40.0 H=6.7"), up_to(0)); }, kInput,
                errc::bad_value, kNowhere,
                "the largest multiplier must lie from 1 to 1000000, not 0"},
        BadCase{"NothingFits",
                [] { stoich::empirical(read("C=42.1 H=6.5 O=51.4"), up_to(5)); },
                kNoAnswer,
                errc::no_fit,
                kNowhere,
                "no formula with a multiplier up to 5 fits the composition within its limits; the "
                "closest, CH2O, is off by 2.098 points",
                {"CH2O"}},
        BadCase{"MolarMass", [] { stoich::empirical(read("C=40.0 H=6.7"), with_molar_mass(0.0)); },
                kInput, errc::bad_value, kNowhere,
                "the molar mass must be a positive finite number, not 0"},
        BadCase{"Radical",
                [] { stoich::empirical(read("C=79.89 H=20.11"), with_molar_mass(15.03)); },
                kNoAnswer,
                errc::no_fit,
                kNowhere,
                "no formula within 1 % of 15.03 g/mol fits the composition within 0.4 points; 1 "
                "formula that would (CH3) cannot exist by the valence rules",
                {"CH3"}},
        BadCase{
            "NoMolecular",
            [] { stoich::molecular_candidates(read("Fe=72.36 O=27.64"), 20, original_search()); },
            kNoAnswer,
            errc::no_fit,
            kNowhere,
            "no formula within 1 % of 20 g/mol fits the composition within 0.4 points; the "
            "nearest whole counts, FeO (71.849 g/mol), are off by 5.372 points",
            {"FeO"}},
        BadCase{"TooWide",
                [] {
                  stoich::MolecularSearch wide;
                  wide.limit = 50;
                  stoich::molecular_candidates(read("C=0.001 H=99.999"), 1e7, wide);
                },
                kNoAnswer, errc::no_fit, kNowhere,
                "too many formulas to try; state a tighter limit or a molar mass"},
        BadCase{"NoWholeMultiple", [] { stoich::molecular_formula("CH2O", 75.0); }, kNoAnswer,
                errc::no_fit, kNowhere,
                "75 g/mol is 2.50 times the 30.026 g/mol of CH2O, not a whole multiple"},
        BadCase{"Ion", [] { stoich::molecular_formula("NH4+", 18.0); }, kInput, errc::bad_value,
                kNowhere, "\"NH4+\" is an ion; give a neutral empirical formula"},
        BadCase{"EmpiricalText", [] { stoich::molecular_formula("CH2 O", 180.0); }, kInput,
                errc::syntax, 3, "an unexpected ' '"},
        BadCase{"BackCheckAbsent",
                [] { stoich::check_shares(read("Fe=34.97 O=15.03"), "FeS", 2.0, 0.4); },
                kInput,
                errc::bad_value,
                kNowhere,
                "FeS holds no O",
                {"O"}},
        BadCase{
            "BackCheckNoPrecision",
            [] {
              stoich::check_shares(stoich::composition_of({{"C", 40.0}}), "CH4", 1.0, std::nullopt);
            },
            kInput,
            errc::bad_value,
            kNowhere,
            "the precision of C is unknown; give a limit",
            {"C"}},
        // Analyses.
        BadCase{"AnalysisFormula", [] { stoich::check_analysis("C6H12O)", read("C=40.0")); },
                kInput, errc::syntax, 6, "a ')' with no group open"},
        BadCase{"AnalysisAbsent",
                [] { stoich::check_analysis("C6H12O6", read("N=1.0")); },
                kInput,
                errc::bad_value,
                kNowhere,
                "C6H12O6 holds no N",
                {"N"}},
        BadCase{"AnalysisRange",
                [] { stoich::check_analysis("C6H12O6", read("C=140")); },
                kInput,
                errc::bad_value,
                kNowhere,
                "the found percentage of C must lie from 0 to 100, not 140",
                {"C"}},
        BadCase{"AnalysisLimit", [] { stoich::check_analysis("C6H12O6", read("C=40"), 0.0); },
                kInput, errc::bad_value, kNowhere,
                "the limit must be a positive finite number, not 0"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
