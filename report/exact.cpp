// Views of exact masses and isotope patterns.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <stoichiometry/error.h>
#include <stoichiometry/exact.h>
#include <stoichiometry/formula.h>
#include <stoichiometry/isotope_pattern.h>
#include <stoichiometry/record.h>
#include <stoichiometry/report.h>

#include "ask.h"

namespace stoich::report {

namespace {

constexpr int kMassDecimals = 6;

// The species asked about: the formula as read, and the ion its adduct
// makes of it, with the cells that say which.
struct Asked {
  Species formula;
  Species ion;
  std::optional<Adduct> adduct;
};

// Reads the formula, then the adduct unless it was read already, with
// `place` following what is read.
Asked ask_species(std::string_view formula, std::string_view adduct,
                  const std::optional<Adduct>& ion, WeightTable weights, Place& place) {
  Asked a;
  a.formula = read_species(formula, weights);
  a.ion = a.formula;
  if (ion || !adduct.empty()) {
    place = Place{Field::adduct};
    a.adduct = ion ? *ion : read_adduct(adduct, weights);
    a.ion = adduct_ion(a.formula, *a.adduct);
  }
  return a;
}

template <class View>
void put_species(const Asked& a, View& v) {
  v.formula = Cell::text(hill_formula(a.formula));
  v.adduct = a.adduct ? Cell::text(a.adduct->text) : Cell::null("");
  v.ion = a.adduct ? Cell::text(hill_formula(a.ion)) : Cell::null("");
  v.charge = Cell::integer(a.ion.charge);
  v.mz = a.ion.charge != 0;
}

ExactView exact_view(const Asked& a) {
  const ExactMass e = exact_mass(a.ion);
  ExactView v;
  put_species(a, v);
  v.monoisotopic = Cell::fixed(e.monoisotopic, kMassDecimals);
  v.nominal = Cell::count(e.nominal);
  v.most_abundant = Cell::fixed(e.most_abundant.mass, kMassDecimals);
  v.most_abundant_share = Cell::fixed(100.0 * e.most_abundant.probability, 2);
  return v;
}

}  // namespace

Answer<ExactView> exact(std::string_view formula, std::string_view adduct, WeightTable weights) {
  Place place{Field::formula};
  return ask<ExactView>(place, [&] {
    return exact_view(ask_species(formula, adduct, std::nullopt, weights, place));
  });
}

Answer<ExactSetup> exact_setup(std::string_view adduct, WeightTable weights) {
  return ask<ExactSetup>(Place{Field::adduct}, [&] {
    ExactSetup s;
    s.adduct = std::string(adduct);
    s.weights = weights;
    if (!adduct.empty()) s.ion = read_adduct(adduct, weights);
    return s;
  });
}

Answer<ExactView> exact(std::string_view formula, const ExactSetup& setup) {
  Place place{Field::formula};
  return ask<ExactView>(place, [&] {
    return exact_view(ask_species(formula, setup.adduct, setup.ion, setup.weights, place));
  });
}

Answer<IsotopesView> isotopes(std::string_view formula, const IsotopesOptions& options,
                              WeightTable weights) {
  Place place{Field::formula};
  return ask<IsotopesView>(place, [&] {
    const Asked a = ask_species(formula, options.adduct, options.ion, weights, place);
    std::vector<Peak> fine = fine_structure(a.ion, options.coverage, options.limits);
    IsotopesView v;
    put_species(a, v);
    v.coverage = Cell::shortest(options.coverage);
    double covered = 0.0;
    for (const Peak& p : fine) covered += p.probability;
    v.covered = Cell::shortest(covered);
    v.covered_percent = Cell::fixed(100.0 * covered, 4);
    v.isotopologues = Cell::count(fine.size());
    std::vector<Peak> shown;
    if (options.resolution) {
      v.centroid = Cell::text("resolution");
      v.centroid_value = Cell::shortest(*options.resolution);
      shown = centroid_by_resolution(fine, *options.resolution);
    } else if (options.bin) {
      v.centroid = Cell::text("bin");
      v.centroid_value = Cell::shortest(*options.bin);
      shown = centroid_by_width(fine, *options.bin);
    } else {
      v.centroid = Cell::null("");
      v.centroid_value = Cell::null("");
      shown = std::move(fine);
    }
    double largest = 0.0;
    for (const Peak& p : shown) largest = std::max(largest, p.probability);
    v.peaks.columns = {{v.mz ? "m/z" : "mass", "mass"},
                       {"", "probability"},
                       {"abundance", "percent"},
                       {"relative", "relative"}};
    if (!options.table) {
      v.shown = std::move(shown);
      return v;
    }
    v.peaks.cells.reserve(4 * shown.size());
    for (const Peak& p : shown) {
      v.peaks.cells.push_back(Cell::fixed(p.mass, kMassDecimals));
      v.peaks.cells.push_back(Cell::shortest(p.probability));
      v.peaks.cells.push_back(Cell::fixed(100.0 * p.probability, 4));
      v.peaks.cells.push_back(
          Cell::fixed(largest > 0.0 ? 100.0 * p.probability / largest : 0.0, 2));
    }
    return v;
  });
}

namespace {

template <class View>
Record species_record(const View& v) {
  Record r;
  r.add("formula", v.formula);
  r.add("adduct", v.adduct);
  r.add("ion", v.ion);
  r.add("charge", v.charge);
  r.add("mz", Cell::boolean(v.mz, v.mz ? "true" : "false"));
  return r;
}

}  // namespace

Record ExactView::record() const {
  Record r = species_record(*this);
  r.add("monoisotopic", monoisotopic);
  r.add("nominal", nominal);
  r.add("most_abundant", most_abundant);
  r.add("most_abundant_percent", most_abundant_share);
  return r;
}

Record IsotopesView::record() const {
  Record r = species_record(*this);
  r.add("coverage", coverage);
  r.add("covered", covered);
  r.add("isotopologues", isotopologues);
  r.add("centroid", centroid);
  r.add("centroid_value", centroid_value);
  r.add_rows("peaks", peaks);
  return r;
}

}  // namespace stoich::report
