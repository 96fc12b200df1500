#ifndef STOICHIOMETRY_COMPOSITION_RULE_H
#define STOICHIOMETRY_COMPOSITION_RULE_H

// The formula a composition by mass stands for, judged as a chemist judges
// an analysis: by how likely the data are under each formula, given how
// precisely they were written and how far an analysis may miss, weighed
// against how many formulas of that size there are to choose from.
//
// Each share is trusted to half a unit of its last written decimal (a
// rounding error, even over that interval) plus an analysis error of
// unknown size: 0.02, 0.04, 0.08, 0.16 or 0.32 percentage points, each as
// likely a priori. The likelihood of a formula is the mean of its normal
// likelihoods at these five levels, so that data one formula fits closely
// speak for a small error, and data that no small formula fits closely are
// read as a rough analysis rather than as the sign of a large formula. The
// shares are read two ways, each as likely a priori: as percentages, taken
// as they stand, so that a total away from 100 is the sum of their errors;
// and as amounts in any unit (grams of a sample), which count in proportion
// only: compared with the multiple of the formula's element masses that
// comes closest to them (least squares, weighted by their precision), with
// a total anywhere from a thousandth to a thousand times 100 equally likely
// on a logarithmic scale. Grams thus work as percent does, found
// percentages that add up to 101 or 102 are weighed by the same rule as any
// other, with no threshold on the total, and shares in proportion to those
// of a formula fit it whatever their total.
//
// A formula of N atoms of n elements has the prior 1 / N^2, shared evenly
// among the C(N-1, n-1) ways of splitting N atoms among n elements, since
// there are that many formulas of its size to choose from. Its score is
// -2 ln (likelihood x prior), and the answer is the formula of least
// score, ties going to the first in byte-wise order. Formulas of
// which no multiple can exist are never an answer: for a compound of carbon
// with only H, N, O, S, P and the halogens beside it, the rings-plus-double-
// bonds equivalent of some multiple must be whole and at least 0 (S and P
// in their highest valences); other compounds are not limited without a
// molar mass, as twice any formula has an even number of electrons. Given a
// molar mass, the answer is the formula of least score among those within
// the mass tolerance that can exist as they stand (rings plus double bonds
// whole and at least 0, or an even number of electrons for other compounds
// of main-group elements, zinc, cadmium and mercury); these are all of
// about one size, so the fit alone decides. An answer is a stretch when it
// misses a share by more than half a unit of its last decimal plus 0.4
// points (the usual limit of an elemental analysis), or when the runner-up
// is at least a third as likely; there is no answer when the best formula
// that can exist misses a share by more than its half unit plus 2 points.
//
// The search, for each count m = 1, 2, ... (up to 200) of the element of
// largest share, tries the whole numbers either side of the other elements'
// mole ratios to it times m, leaving out those that, with the element of
// largest share alone, already miss by more than a formula of that size
// could afford; it stops when even a perfect fit could no longer bring a
// formula of the fewest atoms left within odds of 1 : 10 of the best. With
// a molar mass, it tries every formula within the mass tolerance whose
// shares could lie within 2 points of the given ones (at most 10^7).
//
// Results are the same on every build: IEEE double arithmetic, each
// operation rounded on its own, logarithms and exponentials made of those
// operations only, and every ranking ends in the byte-wise order of the
// formulas. Nothing here writes anything.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <stoichiometry/candidates.h>
#include <stoichiometry/composition.h>
#include <stoichiometry/error.h>
#include <stoichiometry/weights.h>

namespace stoich {

struct RuleCandidate {
  std::string formula;  // Hill order
  std::uint64_t atoms;
  // -2 ln of the likelihood of the data under this formula, less the least
  // that any formula could reach: at least 0, and 0 for a perfect fit.
  double chi2;
  // -2 ln of the prior of a formula of this size, plus the doubling
  // penalty where it applies (0 with a molar mass).
  double penalty;
  double score;  // chi2 + penalty, the smaller the better
  // The largest |deviation|, and each share's deviation in share order: the
  // share given, as a percentage of the total, less the formula's share, in
  // percentage points.
  double deviation;
  std::vector<double> deviations;
  // Whether some multiple of the formula (with a molar mass: the formula
  // itself) can exist by the valence rule of its elements.
  bool feasible;
  std::string verdict;  // why it won or lost, a short phrase
};

struct RuleResult {
  // The answer: the empirical formula, or with a molar mass the molecular
  // formula.
  std::string formula;
  std::string empirical;  // the answer reduced
  // The answer first, then the runners-up by score, up to RuleOptions::keep
  // of them and within odds of 1 : 10 of the answer, then those formulas
  // within the same odds that fit more closely than the answer but cannot
  // exist (feasible false).
  std::vector<RuleCandidate> considered;
  bool stretch;
  std::string stretch_reason;  // empty when not a stretch
  ValenceRule valence_rule;    // the rule that held for these elements
  double scale;                // what the shares were multiplied by: 100 / their total
};

struct RuleOptions {
  // How far the formula's molar mass may lie from the one given, percent,
  // above 0 and below 100.
  double mass_tolerance = 1.0;
  // Drop the formulas that a valence rule shows cannot exist.
  bool valence_rules = true;
  // How many feasible candidates to list, from 1 to 100.
  std::size_t keep = 5;
  // Added to the score of an empirical formula that can exist only as an
  // even multiple (rings plus double bonds a half, or an odd number of
  // electrons), at least 0. A prior of 1 / k^2 over the multipliers k of
  // the molecule would make it 2 ln 4: more right answers from rough
  // analyses, at the cost of formulas such as C7H5 (anthracene) from one
  // decimal. 0, the default, leaves the fit to decide.
  double doubling_penalty = 0.0;
  // The atomic weights the formulas are weighed with.
  WeightTable weights = WeightTable::standard;
};

// The formula of `shares` by the rule above; with `molar_mass` (g/mol), the
// molecular formula. A share without a written precision (Share::decimals
// unset) is taken as exact, with the analysis error alone. Refuses
// (stoich::input_error) an empty composition (errc::bad_value), a symbol
// given twice (errc::duplicate) or not in the table (errc::unknown_element),
// a share that is not a positive finite number, shares whose total is not
// finite, a molar mass that is not a positive finite number, options out of
// range, or a molar mass that allows more than 10000000 formulas to try
// (errc::bad_value). Raises stoich::no_answer (errc::no_fit) when no formula
// that can exist is found, or none comes within 2 points (beyond the half
// unit) of every share, naming in names() the closest formula where there is
// one.
RuleResult fit_composition(const std::vector<Share>& shares,
                           std::optional<double> molar_mass = std::nullopt,
                           const RuleOptions& options = {});

}  // namespace stoich

#endif  // STOICHIOMETRY_COMPOSITION_RULE_H
