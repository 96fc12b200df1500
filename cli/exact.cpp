// stoich exact and stoich isotopes: exact masses and isotope patterns.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <stoichiometry/error.h>
#include <stoichiometry/exact.h>
#include <stoichiometry/record.h>
#include <stoichiometry/report.h>

#include "driver.h"
#include "render.h"
#include "structures.h"
#include "weights_option.h"

namespace cli {

namespace {

using stoich::report::Cell;
using stoich::report::ExactView;
using stoich::report::IsotopesView;

// The adduct option: read once, so that a malformed one is a usage error
// before any item is answered.
std::shared_ptr<std::string> adduct_option(OptionSet& options) {
  auto adduct = std::make_shared<std::string>();
  add_adduct_option(options, *adduct,
                    "the ion to weigh, as mass spectrometry writes it: [M+H]+, [M+Na]+, [M-H]-, "
                    "[M+2H]2+, [2M+H]+, [M+H-H2O]+, ...");
  return adduct;
}

// The adduct read once, with the table chosen, for every item: a malformed
// one is a usage error before any item is answered.
std::shared_ptr<const stoich::report::ExactSetup> exact_setup(const std::string& adduct,
                                                              stoich::WeightTable table) {
  stoich::report::Answer<stoich::report::ExactSetup> setup =
      stoich::report::exact_setup(adduct, table);
  if (setup.failure) {
    stoich::report::Failure& f = *setup.failure;
    if (const auto other = stoich::report::table_with_it(f)) {
      f.reason += std::string(": use --weights ") + stoich::table_name(*other);
    }
    throw UsageError("--adduct: " + f.message() + ": \"" + adduct + "\"");
  }
  return std::make_shared<const stoich::report::ExactSetup>(std::move(*setup.view));
}

// The first line: the formula (and the item, where it reads otherwise), or
// the ion and what it is an adduct of.
template <class View>
void put_title(const View& v, bool unicode, const std::string& item, std::string& out) {
  if (v.adduct.kind() != stoich::report::Kind::null) {
    out += notation_text(v.ion.text(), unicode);
    out += " (";
    v.adduct.append_text(out);
    out += " of ";
    out += notation_text(v.formula.text(), unicode);
    out += ")";
    return;
  }
  const std::string formula = v.formula.text();
  out += notation_text(formula, unicode);
  if (formula != item) out += " (" + notation_text(item, unicode) + ")";
}

void put_exact_text(const ExactView& v, bool unicode, const std::string& item, std::string& out) {
  put_title(v, unicode, item, out);
  out += '\n';
  const char* const unit = v.mz ? "" : " u";
  out += v.mz ? "  monoisotopic m/z   " : "  monoisotopic mass  ";
  v.monoisotopic.append_text(out);
  out += unit;
  out += "\n  nominal mass       ";
  v.nominal.append_text(out);
  out += " u\n";
  out += v.mz ? "  most abundant m/z  " : "  most abundant      ";
  v.most_abundant.append_text(out);
  out += unit;
  out += " (";
  v.most_abundant_share.append_text(out);
  out += " %)\n";
}

// The peaks' table as put_table writes it, a row at a time, so that a
// pattern of millions of peaks is never held as text: a first pass finds
// the columns' widths (small values are written to significant digits,
// wider than larger ones), the second writes the rows.
void put_peaks_text(const IsotopesView& v, std::string& out) {
  const std::vector<stoich::Peak>& peaks = v.shown;
  double largest = 0.0;
  for (const stoich::Peak& p : peaks) largest = std::max(largest, p.probability);
  const auto relative_of = [largest](const stoich::Peak& p) {
    return Cell::fixed(largest > 0.0 ? 100.0 * p.probability / largest : 0.0, 2);
  };
  const std::string mass_header = v.mz ? "m/z" : "mass";
  std::size_t w_mass = mass_header.size(), w_percent = 9, w_relative = 8;
  for (const stoich::Peak& p : peaks) {
    w_mass = std::max(w_mass, Cell::fixed(p.mass, 6).text().size());
    w_percent = std::max(w_percent, Cell::fixed(100.0 * p.probability, 4).text().size());
    w_relative = std::max(w_relative, relative_of(p).text().size());
  }
  const auto put_row = [&](const std::string& mass, const std::string& percent,
                           const std::string& relative) {
    out += "  ";
    out += mass;
    out.append(w_mass - mass.size() + 2 + w_percent - percent.size(), ' ');
    out += percent;
    out.append(2 + w_relative - relative.size(), ' ');
    out += relative;
    out += '\n';
  };
  put_row(mass_header, "abundance", "relative");
  for (const stoich::Peak& p : peaks) {
    put_row(Cell::fixed(p.mass, 6).text(), Cell::fixed(100.0 * p.probability, 4).text(),
            relative_of(p).text());
    flush_answer(out);
  }
}

void put_isotopes_text(const IsotopesView& v, bool unicode, const std::string& item,
                       std::string& out) {
  put_title(v, unicode, item, out);
  out += ": ";
  v.isotopologues.append_text(out);
  out += v.isotopologues.count() == 1 ? " isotopologue, covering " : " isotopologues, covering ";
  v.covered_percent.append_text(out);
  out += " %";
  if (v.centroid.kind() != stoich::report::Kind::null) {
    out += "; centroided at ";
    v.centroid.append_text(out);
    out += ' ';
    v.centroid_value.append_text(out);
    out += ": " + std::to_string(v.shown.size()) + (v.shown.size() == 1 ? " peak" : " peaks");
  }
  out += '\n';
  put_peaks_text(v, out);
}

// The JSON line, its peaks written one by one as the record's rows would
// be: the record is written with no rows, and the rows put in their place.
void put_isotopes_json_line(const WeightsChoice* w, const IsotopesView& v, const std::string& item,
                            std::string& out) {
  put_record_line(item, w, v.record(), out);
  const std::string empty = "[]}\n";
  out.resize(out.size() - empty.size());
  out += '[';
  double largest = 0.0;
  for (const stoich::Peak& p : v.shown) largest = std::max(largest, p.probability);
  bool first = true;
  for (const stoich::Peak& p : v.shown) {
    out += first ? "{\"mass\":" : ",{\"mass\":";
    first = false;
    stoich::report::append_json_number(p.mass, out);
    out += ",\"probability\":";
    stoich::report::append_json_number(p.probability, out);
    out += ",\"percent\":";
    stoich::report::append_json_number(100.0 * p.probability, out);
    out += ",\"relative\":";
    stoich::report::append_json_number(largest > 0.0 ? 100.0 * p.probability / largest : 0.0, out);
    out += '}';
    flush_answer(out);
  }
  out += "]}\n";
}

// The pattern, or a Refusal; a refusal for its size names the option that
// would allow it.
IsotopesView isotopes_view(const std::string& item, const stoich::report::IsotopesOptions& options,
                           stoich::WeightTable table) {
  stoich::report::Answer<IsotopesView> answer = stoich::report::isotopes(item, options, table);
  if (answer.failure && answer.failure->code == stoich::errc::overflow) {
    std::string& reason = answer.failure->reason;
    const std::string tail = "a higher limit";
    if (reason.size() > tail.size() &&
        reason.compare(reason.size() - tail.size(), tail.size(), tail) == 0) {
      reason.resize(reason.size() - tail.size());
      reason += reason.find(" of memory") != std::string::npos ? "a higher --max-memory (MB)"
                                                               : "a higher --max-peaks";
    }
  }
  return view_of(std::move(answer));
}

}  // namespace

void add_exact(Registry& registry) {
  Subcommand& sub = registry.add(
      "exact", "Monoisotopic and nominal masses, the most abundant isotopologue, and m/z",
      "FORMULA", "formulas, such as C8H10N4O2, [13C]6H12O6 or C8H11N4O2+ (an ion: its m/z)",
      "  stoich exact C8H10N4O2\n  stoich exact --adduct '[M+H]+' C8H10N4O2\n  stoich exact "
      "--json --adduct '[M-H]-' C6H12O6",
      Operands::each);
  const auto adduct = adduct_option(sub.options);
  const auto weights = add_weights_option(sub.options);
  const auto reading = add_reading_options(sub.options);
  sub.make = [&sub, adduct, weights, reading] {
    const auto setup = exact_setup(*adduct, weights->table());
    Command command;
    command.blank_line_between = true;
    command.text = [setup, unicode = sub.unicode](const std::string& item, std::string& out) {
      put_exact_text(view_of(stoich::report::exact(item, *setup)), unicode, item, out);
    };
    command.json_line = [setup, weights](const std::string& item, std::string& out) {
      const ExactView v = view_of(stoich::report::exact(item, *setup));
      put_record_line(item, weights.get(), v.record(), out);
    };
    return reading_items(std::move(command), reading, weights, sub.unicode, false, sub.args);
  };
}

void add_isotopes(Registry& registry) {
  Subcommand& sub = registry.add(
      "isotopes", "Isotopic fine structure and centroided isotope patterns", "FORMULA",
      "formulas, such as C8H10N4O2, C254H377N65O75S6 or [13C]6H12O6",
      "  stoich isotopes C8H10N4O2\n  stoich isotopes --coverage 1 H2O\n  stoich isotopes "
      "--resolution 60000 --adduct '[M+H]+' C254H377N65O75S6",
      Operands::each);
  auto options = std::make_shared<stoich::report::IsotopesOptions>();
  auto resolution = std::make_shared<double>(0.0);
  auto bin = std::make_shared<double>(0.0);
  sub.options.number("--coverage", options->coverage,
                     "the share of the distribution to give, the most probable isotopologues "
                     "first; 1 gives every one",
                     Bounds{0.0, 1.0, true}, "0.999");
  Option by_resolution = sub.options.number(
      "--resolution", *resolution,
      "centroid as an instrument of this resolving power (m / FWHM) shows the pattern",
      Bounds{0.0, std::nullopt});
  Option by_bin = sub.options.number("--bin", *bin, "centroid into bins of this width, u",
                                     Bounds{0.0, std::nullopt});
  by_resolution.excludes(by_bin);
  auto max_peaks = std::make_shared<double>(static_cast<double>(options->limits.max_peaks));
  auto max_memory = std::make_shared<double>(static_cast<double>(options->limits.max_memory) / 1e6);
  sub.options.number("--max-peaks", *max_peaks,
                     "refuse a pattern of more isotopologues than this, before the work where the "
                     "estimate is beyond it",
                     Bounds{0.0, 1e15, true}, std::to_string(options->limits.max_peaks));
  sub.options.number("--max-memory", *max_memory,
                     "refuse a pattern whose work would take more memory than this, MB",
                     Bounds{0.0, 1e12, true}, std::to_string(options->limits.max_memory / 1000000));
  const auto adduct = adduct_option(sub.options);
  const auto weights = add_weights_option(sub.options);
  const auto reading = add_reading_options(sub.options);
  sub.make = [&sub, options, resolution, bin, by_resolution, by_bin, max_peaks, max_memory, adduct,
              weights, reading] {
    options->ion = exact_setup(*adduct, weights->table())->ion;
    if (*max_peaks != std::floor(*max_peaks)) {
      throw UsageError("--max-peaks: a whole number of isotopologues");
    }
    options->limits.max_peaks = static_cast<std::uint64_t>(*max_peaks);
    options->limits.max_memory = static_cast<std::uint64_t>(*max_memory * 1e6);
    options->table = false;
    options->adduct = *adduct;
    if (by_resolution.given()) options->resolution = *resolution;
    if (by_bin.given()) options->bin = *bin;
    Command command;
    command.blank_line_between = true;
    command.text = [options, weights, unicode = sub.unicode](const std::string& item,
                                                             std::string& out) {
      put_isotopes_text(isotopes_view(item, *options, weights->table()), unicode, item, out);
    };
    command.json_line = [options, weights](const std::string& item, std::string& out) {
      put_isotopes_json_line(weights.get(), isotopes_view(item, *options, weights->table()), item,
                             out);
    };
    return reading_items(std::move(command), reading, weights, sub.unicode, false, sub.args);
  };
}

}  // namespace cli
