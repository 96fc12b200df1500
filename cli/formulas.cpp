// stoich formulas: every formula whose monoisotopic m/z lies within a window
// of a measured one, filtered by the golden rules, ranked by the mass error
// and, with peaks, by the fit of the isotope pattern.
#include <memory>
#include <optional>
#include <string>

#include <stoichiometry/composition.h>
#include <stoichiometry/formula_search.h>
#include <stoichiometry/number_text.h>
#include <stoichiometry/report.h>

#include "driver.h"
#include "render.h"

namespace cli {

namespace {

using stoich::report::FormulasSetup;
using stoich::report::FormulasView;

struct Options {
  std::string elements{stoich::kDefaultElementBounds};
  std::string adduct;
  double ppm = stoich::kDefaultPpm;
  double mda = 0.0;
  std::optional<Option> mda_given;
  std::string peaks;
  bool all = false;
};

// The line above the table: what was searched.
void put_heading(const FormulasView& v, std::string& out) {
  if (v.adduct.kind() == stoich::report::Kind::null) {
    out += "M " + v.mz.text() + " \u00B1 " + v.window.text() + ": " + v.mass_low.text() + " to " +
           v.mass_high.text() + "\n";
  } else {
    out += v.adduct.text() + " at m/z " + v.mz.text() + " \u00B1 " + v.window.text() + ": M " +
           v.mass_low.text() + " to " + v.mass_high.text() + "\n";
  }
}

void put_text(const FormulasSetup& s, bool unicode, const std::string& item, std::string& out) {
  const FormulasView v = view_of(stoich::report::formulas(item, s));
  put_heading(v, out);
  if (v.candidates.rows() > 0) put_table(v.candidates, out, "", unicode);
  for (const std::string& note : v.notes) out += note + "\n";
}

// An option's text that cannot be read is a usage error, named with the
// option and the place of the fault.
std::string option_of(stoich::report::Field field) {
  switch (field) {
    case stoich::report::Field::adduct:
      return "--adduct";
    case stoich::report::Field::peaks:
      return "--peaks";
    default:
      return "--elements";
  }
}

}  // namespace

void add_formulas(Registry& registry) {
  Subcommand& sub = registry.add(
      "formulas", "Formulas whose monoisotopic m/z lies within a window of a measured one", "M",
      "measured m/z values, or neutral monoisotopic masses without --adduct",
      "  stoich formulas --adduct '[M+H]+' 195.0877\n"
      "  stoich formulas --mda 2 --elements C0-30H0-60N0-5O0-10 180.0634\n"
      "  stoich formulas --adduct '[M+H]+' --peaks '195.0877:100 196.0907:10.1' 195.0877\n"
      "  stoich formulas --json - < masses.txt",
      Operands::each);
  auto options = std::make_shared<Options>();
  add_adduct_option(sub.options, options->adduct,
                    "the ion measured, as [M+H]+, [M+Na]+, [M-H]- or [2M+H]+; without it, M is "
                    "the neutral monoisotopic mass");
  const Option ppm =
      sub.options.number("--ppm", options->ppm, "the window, parts per million of the m/z",
                         Bounds{0.0, 1000.0}, stoich::shortest(stoich::kDefaultPpm));
  options->mda_given = sub.options.number(
      "--mda", options->mda, "the window in millidaltons instead", Bounds{0.0, 1000.0});
  options->mda_given->excludes(ppm);
  sub.options
      .text("--elements", options->elements,
            "the elements and the bounds of their counts (C, H, N, O, P, S, F, Cl, Br, I)")
      .show_default();
  sub.options.text("--peaks", options->peaks,
                   "the measured isotope pattern, MZ:INTENSITY pairs, monoisotopic peak first: "
                   "ranks the formulas also by its fit");
  sub.options.flag("--all", options->all,
                   "also the formulas the golden rules drop, each with the rule that drops it");

  sub.make = [&sub, options] {
    if (!(sub.args.size() == 1 && sub.args[0] == "-")) {
      for (const std::string& arg : sub.args) {
        if (!stoich::well_formed_number(arg)) throw UsageError("not a number: \"" + arg + "\"");
      }
    }
    const std::optional<double> mda =
        options->mda_given->given() ? std::optional<double>(options->mda) : std::nullopt;
    auto setup = stoich::report::formulas_setup(options->elements, options->adduct, options->ppm,
                                                mda, options->peaks, options->all);
    if (!setup.view) {
      throw UsageError(option_of(setup.failure->field) + ": " + setup.failure->message());
    }
    const auto s = std::make_shared<const FormulasSetup>(std::move(*setup.view));
    Command command;
    command.blank_line_between = true;
    command.text = [s, unicode = sub.unicode](const std::string& item, std::string& out) {
      put_text(*s, unicode, item, out);
    };
    command.json_line = [s](const std::string& item, std::string& out) {
      put_record_line(item, nullptr, view_of(stoich::report::formulas(item, *s)).record(), out);
    };
    return command;
  };
}

}  // namespace cli
