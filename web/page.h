#ifndef STOICHIOMETRY_WEB_PAGE_H
#define STOICHIOMETRY_WEB_PAGE_H

// What the page's three panels show, worked out from the text of their
// fields. Plain C++ on the library, so that it is tested and fuzzed natively;
// web/bindings.cpp hands it to JavaScript. No function here throws: every
// fault, of the input or of the machine, comes back as a Failure. Numbers
// are the same text as stoich prints for them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace page {

// What went wrong, and in which field ("formula", "shares", "molarMass",
// "equation", "amounts").
struct Failure {
  std::string field;
  std::string message;  // as stoich prints it after "stoich: error: "
  // The byte of the field's text that is at fault, counted from 0.
  std::optional<std::size_t> position;
  std::string kind;                  // for equations that cannot be balanced: "zero", ...
  std::vector<std::string> species;  // what such a failure names
};

struct ElementRow {
  std::string symbol, count, mass, percent;  // mass in g/mol, percent of the mass
  double share;                              // the percent as a number, for the chart
};

struct FormulaView {
  std::string hill, empirical, molar_mass;  // molar mass in g/mol
  std::vector<ElementRow> elements;         // in Hill order
};

// stoich mass FORMULA.
struct FormulaResult {
  std::optional<FormulaView> view;
  std::optional<Failure> failure;
};
FormulaResult formula(const std::string& text);

struct CompositionView {
  std::string empirical;
  std::optional<std::string> molecular;
  std::string others;                          // the other formulas that fit, as stoich lists them
  std::size_t dropped = 0;                     // formulas that the valence rules dropped
  std::vector<std::string> header;             // of the working
  std::vector<std::vector<std::string>> rows;  // one for each element
  // A molar mass that fits no formula: the view is the answer without it.
  std::optional<Failure> molar_mass_failure;
};

// stoich empirical --steps [--molar-mass M] SHARES, with `shares` as stoich
// takes them ("C=40.0 H=6.71 O=53.28") and `molar_mass` empty for none.
struct CompositionResult {
  std::optional<CompositionView> view;
  std::optional<Failure> failure;
};
CompositionResult composition(const std::string& shares, const std::string& molar_mass);

struct SpeciesRow {
  std::string formula, state, side, coefficient;
};

struct YieldRow {
  std::string formula, coefficient, role, given, moles, grams;
};

struct YieldView {
  std::string equation, extent;  // extent in mol
  std::vector<std::string> limiting;
  std::vector<YieldRow> rows;
};

struct EquationView {
  std::string equation;  // stoich balance EQUATION
  std::vector<SpeciesRow> species;
  std::optional<YieldView> yield;  // stoich yield EQUATION AMOUNTS..., where amounts are given
  std::optional<Failure> yield_failure;
};

// The equation balanced; with `amounts` ("C3H8=10g O2=0.5mol", blank for
// none), also what stoich yield gives.
struct EquationResult {
  std::optional<EquationView> view;
  std::optional<Failure> failure;
};
EquationResult equation(const std::string& equation, const std::string& amounts);

}  // namespace page

#endif  // STOICHIOMETRY_WEB_PAGE_H
