#ifndef STOICHIOMETRY_ISOTOPE_PATTERN_H
#define STOICHIOMETRY_ISOTOPE_PATTERN_H

// Isotope patterns: the isotopic fine structure of a species, every
// isotopologue with its mass and probability, and the centroided pattern an
// instrument of a given resolving power shows.
//
// The fine structure is the smallest set of isotopologues whose
// probabilities add up to at least the coverage asked for: the most probable
// ones (ties at the edge go to the lighter isotopologue), sorted by mass.
// Coverage 1 enumerates every isotopologue. How: each element's isotopes
// among its n atoms follow a multinomial distribution; its subisotopologues
// (the ways to share n atoms among its isotopes) are generated from the most
// probable down to a bound, each isotope's count among the atoms the ones
// before it leave, pruned where the best completion falls below. A molecule's
// isotopologues combine one subisotopologue of each element, with the product
// of their probabilities; they are enumerated down to a threshold, the
// threshold lowered a decade at a time until the coverage is reached, and the
// last decade's isotopologues taken most probable first. Memory and time are
// linear in the number of isotopologues given, apart from the sorting by mass.
//
// Masses are in u (isotopes.h), minus charge x kElectronMassU; for an ion
// they are m/z. Labelled atoms are of their isotope alone.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <stoichiometry/formula.h>

namespace stoich {

struct Peak {
  double mass = 0.0;         // u, or m/z for an ion
  double probability = 0.0;  // of the isotopologue, or the peak's sum
};

// What a fine structure may take: isotopologues given, and memory, bytes.
// The defaults fit a browser tab of 2 GB and a laptop.
struct PatternLimits {
  std::uint64_t max_peaks = 20000000;
  std::uint64_t max_memory = 1000000000;
  // If set, called every few thousand steps of the work with `poll_context`:
  // it stops the work by throwing, and the exception reaches the caller.
  void (*poll)(void* context) = nullptr;
  void* poll_context = nullptr;
};

// Bytes that one isotopologue of the answer takes while it is worked out:
// its peak, the room the list grows into and the sorting by mass.
inline constexpr double kBytesPerPeak = 48.0;

// How large the fine structure of `species` at `coverage` would be, without
// working it out: in a few milliseconds whatever the counts. The
// isotopologues' log probabilities are counted in a histogram, each
// element's isotopes as a chain of binomials (each minor isotope among the
// atoms the ones before it leave, taken at their mean), the histograms of
// all convolved; the isotopologues down to where the histogram's
// probability reaches the coverage. From above: on heavy elements within
// twice the true size, on organic compounds within a few per cent.
struct PatternEstimate {
  double isotopologues = 1.0;
  double bytes = 0.0;  // the isotopologues and each element's part of the work
};
// Refuses what fine_structure refuses for its input.
PatternEstimate estimate_fine_structure(const Species& species, double coverage = 0.999);

// The fine structure of `species` at `coverage` (above 0, at most 1).
// Refuses a coverage outside that (errc::bad_value) and what exact_mass
// refuses; refuses at once, before the work, when the estimate is beyond
// `limits`, and during the work as soon as it goes beyond them
// (errc::overflow, the reason saying how large and which limit).
std::vector<Peak> fine_structure(const Species& species, double coverage = 0.999,
                                 const PatternLimits& limits = {});

// The pattern of `peaks` (sorted by mass) as an instrument of resolving power
// `resolution` (m / FWHM, above 0) shows it: neighbours closer than the
// FWHM at their mass, m / resolution, run into one peak, at the
// probability-weighted mean of their masses with the sum of their
// probabilities.
std::vector<Peak> centroid_by_resolution(const std::vector<Peak>& peaks, double resolution);

// The same with bins of `width` (above 0): peaks whose masses round to the
// same multiple of the width are one.
std::vector<Peak> centroid_by_width(const std::vector<Peak>& peaks, double width);

}  // namespace stoich

#endif  // STOICHIOMETRY_ISOTOPE_PATTERN_H
