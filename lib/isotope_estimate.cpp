// The size of a fine structure before it is worked out: a histogram of the
// isotopologues' log probabilities, with their count and their probability
// in each bin, made as the convolution of one histogram per isotope.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <stoichiometry/error.h>
#include <stoichiometry/isotope_pattern.h>
#include <stoichiometry/isotopes.h>

#include "atoms.h"
#include "refuse.h"

namespace stoich {

namespace {

// Bins of log probability below the mode, and how deep the first try goes
// (nats): a coverage of 0.9999 over ten isotopes needs about 18.
constexpr std::size_t kBins = 1024;
constexpr double kFirstDepth = 48.0;

// Counts of isotopologues and their probability, by bin of ln p below the
// mode: bin b holds those within [b, b + 1) widths of it.
struct Histogram {
  std::vector<double> count, mass;
};

Histogram unit() {
  Histogram h;
  h.count.assign(kBins, 0.0);
  h.mass.assign(kBins, 0.0);
  h.count[0] = 1.0;
  h.mass[0] = 1.0;
  return h;
}

// ln of the binomial probability of k of n, probability p.
double log_binomial(double n, double k, double log_p, double log_q) {
  return std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) + k * log_p +
         (n - k) * log_q;
}

// One isotope's count among the atoms left to it: a binomial of n trials
// and probability p, by bins of `width` below its mode. Walked count by
// count from the mode where it is narrow; where it is wide, its normal
// approximation, bin by bin, so that the work does not grow with n.
Histogram binomial_histogram(double n, double p, double width) {
  Histogram h;
  h.count.assign(kBins, 0.0);
  h.mass.assign(kBins, 0.0);
  const double sd = std::sqrt(n * p * (1.0 - p));
  if (sd > 1000.0) {
    for (std::size_t b = 0; b < kBins; ++b) {
      const double z_low = std::sqrt(2.0 * width * static_cast<double>(b));
      const double z_high = std::sqrt(2.0 * width * static_cast<double>(b + 1));
      h.count[b] = 2.0 * sd * (z_high - z_low);
      h.mass[b] = std::erfc(z_low / std::sqrt(2.0)) - std::erfc(z_high / std::sqrt(2.0));
    }
    return h;
  }
  const double log_p = std::log(p), log_q = std::log1p(-p);
  const double mode = std::min(n, std::floor((n + 1.0) * p));
  const double top = log_binomial(n, mode, log_p, log_q);
  const auto add = [&](double k) {
    const double lp = log_binomial(n, k, log_p, log_q);
    const double b = std::floor((top - lp) / width);
    if (!(b < static_cast<double>(kBins))) return false;
    const auto i = static_cast<std::size_t>(std::max(0.0, b));
    h.count[i] += 1.0;
    h.mass[i] += std::exp(lp);
    return true;
  };
  add(mode);
  for (double k = mode + 1.0; k <= n && add(k); k += 1.0) {
  }
  for (double k = mode - 1.0; k >= 0.0 && add(k); k -= 1.0) {
  }
  return h;
}

// The histogram of the sums: each pair of bins adds up their depths.
void convolve(Histogram& into, const Histogram& with) {
  Histogram out;
  out.count.assign(kBins, 0.0);
  out.mass.assign(kBins, 0.0);
  for (std::size_t j = 0; j < kBins; ++j) {
    if (with.count[j] == 0.0) continue;
    for (std::size_t i = 0; i + j < kBins; ++i) {
      out.count[i + j] += into.count[i] * with.count[j];
      out.mass[i + j] += into.mass[i] * with.mass[j];
    }
  }
  into = std::move(out);
}

// An element's n atoms: its isotopes' counts as a chain of binomials, each
// minor isotope's among the atoms the ones before it left, those taken at
// their mean.
Histogram element_histogram(const detail::AtomGroup& g, double width) {
  std::vector<double> p;
  double sum = 0.0;
  for (const Isotope& i : g.isotopes) sum += i.abundance;
  for (const Isotope& i : g.isotopes) p.push_back(i.abundance / sum);
  std::sort(p.begin(), p.end(), [](double a, double b) { return a > b; });
  Histogram h = unit();
  const double n = static_cast<double>(g.count);
  double rest = 1.0;
  for (std::size_t i = 1; i < p.size(); ++i) {
    const double trials = std::nearbyint(n * rest);
    const double share = std::min(1.0, p[i] / rest);
    rest -= p[i];
    if (trials < 1.0 || !(share > 0.0)) continue;
    convolve(h, binomial_histogram(trials, share, width));
  }
  return h;
}

// Configurations at most `limit`: C(n + k - 1, k - 1) as a double.
double all_configurations(const detail::AtomGroup& g) {
  const double n = static_cast<double>(g.count);
  double ways = 1.0;
  for (std::size_t j = 1; j < g.isotopes.size(); ++j) {
    ways *= (n + static_cast<double>(j)) / static_cast<double>(j);
  }
  return ways;
}

// Bytes a marginal holds per configuration: its probability and mass, with
// room to grow into where it is found in walks.
double bytes_per_configuration(std::size_t isotopes) { return isotopes == 2 ? 16.0 : 32.0; }

}  // namespace

PatternEstimate estimate_fine_structure(const Species& species, double coverage) {
  if (!(coverage > 0.0 && coverage <= 1.0)) {
    detail::refuse(errc::bad_value, "a coverage above 0 and at most 1");
  }
  std::vector<detail::AtomGroup> groups;
  for (detail::AtomGroup& g : detail::atom_groups(species)) {
    if (g.mass_number == 0 && g.isotopes.size() > 1) groups.push_back(std::move(g));
  }
  PatternEstimate e;
  double all = 1.0;
  for (const detail::AtomGroup& g : groups) all *= all_configurations(g);
  if (coverage >= 1.0) {
    e.isotopologues = all;
    for (const detail::AtomGroup& g : groups) {
      e.bytes += all_configurations(g) * bytes_per_configuration(g.isotopes.size());
    }
    e.bytes += all * kBytesPerPeak;
    return e;
  }
  // Deeper until the histogram holds the coverage: a coverage near 1 needs
  // isotopologues far below the mode.
  for (double depth = kFirstDepth;; depth *= 2.0) {
    const double width = depth / static_cast<double>(kBins);
    std::vector<Histogram> elements;
    Histogram whole = unit();
    for (const detail::AtomGroup& g : groups) {
      elements.push_back(element_histogram(g, width));
      convolve(whole, elements.back());
    }
    double covered = 0.0, count = 0.0;
    std::size_t b = 0;
    for (; b < kBins && covered < coverage; ++b) {
      covered += whole.mass[b];
      count += whole.count[b];
    }
    if (covered < coverage && depth < 4096.0) continue;
    // The last bin's isotopologues are those the threshold takes at most.
    e.isotopologues = std::min(std::max(count, 1.0), all);
    e.bytes = e.isotopologues * kBytesPerPeak;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      double marginal = 0.0;
      for (std::size_t j = 0; j < b; ++j) marginal += elements[i].count[j];
      marginal = std::min(marginal, all_configurations(groups[i]));
      e.bytes += marginal * bytes_per_configuration(groups[i].isotopes.size());
    }
    return e;
  }
}

}  // namespace stoich
