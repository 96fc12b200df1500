#ifndef STOICHIOMETRY_CANDIDATES_H
#define STOICHIOMETRY_CANDIDATES_H

// Formulas from measured compositions, judged where a measurement's error is
// defined: in the mass percentages. A formula fits when the share of every
// element it would have lies within a limit of the share given.
//
// Shares are compared as percentages of their total, so that grams work as
// percent does: a given share s of a total T is 100 s / T percent, a formula's
// share is 100 x count x weight / its molar mass, and a deviation is the
// difference of the two in percentage points. Nothing here writes anything.
//
// Results are the same on every build: the arithmetic is IEEE double, each
// operation rounded on its own, and every ranking ends in the byte-wise order
// of the formulas.
//
// These are the searches behind stoich::empirical (empirical.h), which is
// what a caller usually wants. Errors: stoich::input_error for what the
// caller gave (errc::bad_value, errc::unknown_element, errc::duplicate), and
// stoich::no_answer (errc::no_fit) when nothing fits, naming the closest
// formula tried in names().
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <stoichiometry/composition.h>
#include <stoichiometry/weights.h>

namespace stoich {

struct Candidate {
  std::string formula;  // Hill order
  // The largest difference, over the elements, between the share given and
  // the formula's share, in percentage points.
  double deviation;
  // Empirical candidates: the count of the reference element, the one of
  // fewest moles in the data (the first in byte-wise order of the symbols
  // on a tie); the formula is the mole ratios times this, rounded.
  // Molecular candidates: how many times the empirical formula the molecular
  // formula holds.
  std::uint64_t multiplier;
};

// The limit, in the unit of the share, that the precision of a share written
// to `decimals` calls for: half a unit of its last digit, plus 0.25 % of the
// share for data worked out with other atomic weights than this library's.
// 40.0 (decimals 1) gives 0.05 + 0.1 = 0.15.
double precision_limit(double value, int decimals);

inline constexpr std::uint64_t kCandidateMultipliers = 100;

struct EmpiricalSearch {
  // One limit for every share, in percentage points; when unset, each share's
  // precision_limit, converted to points of the total.
  std::optional<double> limit;
  // The largest multiplier tried, from 1 to 1000000.
  std::uint64_t max_multiplier = kCandidateMultipliers;
  // The atomic weights of the moles, the shares and the back-check.
  WeightTable weights = WeightTable::standard;
};

// The formulas of the mole ratios to the reference element (the multiplier's
// element) times m, rounded, for m from 1 to search.max_multiplier, that have
// no common divisor and whose shares all lie within their limits of the
// given ones; simplest first: fewest atoms, which is the order of m. Never
// empty: the first is the back-checked empirical formula.
//
// Refuses an empty composition, a symbol given twice or not in the table, a
// share that is not a positive finite number or a total that is not finite;
// a limit that is not a positive number below 100, or none where a share's
// precision is unknown; a multiplier bound outside 1 to 1000000. Raises
// no_answer when nothing fits, naming the closest formula tried and its
// deviation.
std::vector<Candidate> empirical_candidates(const Composition& shares,
                                            const EmpiricalSearch& search = {});

// The usual elemental-analysis limit, percentage points (kAnalysisLimit).
inline constexpr double kMolecularLimit = 0.4;
inline constexpr double kMassTolerance = 1.0;  // percent

struct MolecularSearch {
  double mass_tolerance = kMassTolerance;  // percent of the molar mass, above 0 and below 100
  double limit = kMolecularLimit;          // percentage points, above 0 and below 100
  // Drop the formulas that a valence rule shows cannot exist, where one
  // holds for the elements (see ValenceRule).
  bool valence_rules = true;
  // The atomic weights of the counts searched, the masses and the shares.
  WeightTable weights = WeightTable::standard;
};

// The rule that dropped formulas that cannot exist.
enum class ValenceRule {
  // None holds for these elements (transition metals, lanthanides, ...), or
  // the search was told to apply none.
  none,
  // A compound of carbon with only H, N, O, S, P, F, Cl, Br and I beside it:
  // its rings-plus-double-bonds equivalent, 1 + the sum over the atoms of
  // (valence - 2) / 2, must be a whole number and at least 0 (the LEWIS and
  // SENIOR rules, as formula finders apply them: Kind and Fiehn, 2007). Valences are C 4, N 3, O 2,
  // H and the halogens 1, and, for the bound of 0, the highest usual ones of
  // S (6) and P (5), so that sulfates, sulfones and phosphates are kept; the
  // other states change the equivalent by whole numbers only.
  rings_and_double_bonds,
  // Any other compound of main-group elements, zinc, cadmium and mercury
  // (salts, their hydrates, acids, oxides): its number of electrons, the sum
  // of the atomic numbers, must be even, as every electron of such compounds
  // is paired. Radicals such as NO2, ClO2 and KO2 are dropped with the rest.
  even_electrons,
};

struct MolecularResult {
  std::string formula;    // the best molecular formula: candidates.front().formula
  std::string empirical;  // its empirical formula
  // Best first: smallest deviation, then formula mass nearest to the molar
  // mass, then byte-wise order. Never empty.
  std::vector<Candidate> candidates;
  ValenceRule valence_rule;  // the rule applied
  std::size_t dropped;       // formulas that fit but break it
  // What the shares were multiplied by to give the percentages compared: 1
  // when they were taken as they stand, 100 / their total otherwise.
  double scale;
};

// The molecular formulas of a composition and a measured molar mass (g/mol):
// every formula holding each element of the composition at least once, whose
// molar mass lies within search.mass_tolerance percent of `molar_mass` and
// whose shares all lie within search.limit points of the given ones. The
// counts searched are those near share / 100 x molar mass / atomic weight.
//
// Shares that add up to 100 within the limit times the number of elements
// are taken as mass percentages as they stand, for the found values of an
// elemental analysis do not add up to 100 exactly; any others (grams) are
// scaled to a total of 100 first.
//
// Refuses a bad composition (as empirical_candidates, the precision of the
// shares aside), a molar mass that is not a positive finite number, or a
// tolerance or limit out of range. Raises no_answer when nothing fits,
// naming the closest formula tried and its deviation, or saying how many
// fitting formulas the valence rule dropped (names: the first few of them);
// and when the search would have to try more formulas than it allows.
MolecularResult molecular_candidates(const Composition& shares, double molar_mass,
                                     const MolecularSearch& search = {});

// One element of a formula checked against its measured share.
struct ShareCheck {
  std::string symbol;
  std::uint64_t count;  // in the formula
  double calculated;    // the formula's share, in the unit of the data
  double limit;         // how far from the given share it may lie, the same unit
};

// The back-check of `formula` against `shares`, one row for each share in
// their order: the formula's mass percentages divided by `scale` (what the
// search multiplied the shares by: 100 / their total for
// empirical_candidates, MolecularResult::scale for molecular_candidates), and
// as the limit `points` divided by `scale` where one limit held for all,
// otherwise each share's precision_limit. Refuses a formula that cannot be
// read, a share of an element the formula lacks, and, without `points`, a
// share whose precision is unknown. The formula's shares are those of `weights`.
std::vector<ShareCheck> check_shares(const Composition& shares, const std::string& formula,
                                     double scale, std::optional<double> points,
                                     WeightTable weights = WeightTable::standard);

}  // namespace stoich

#endif  // STOICHIOMETRY_CANDIDATES_H
