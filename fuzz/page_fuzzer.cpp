// libFuzzer target for the page's routines (web/page.h), which take the text
// of its fields as typed. The first byte picks the panel (formula,
// composition, equation); the rest is its fields, split at the first line
// break. Each call must return without throwing, with either a view or a
// failure of one of its own fields, a position inside that field's text, and
// tables whose rows are as wide as their headers. Anything else (an
// exception, a crash, a sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "page.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void check_failure(const page::Failure& f, const std::string& field, const std::string& text) {
  check(f.field == field);
  check(!f.message.empty());
  check(!f.position || *f.position <= text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = rest.find('\n');
  const std::string first = rest.substr(0, split);
  const std::string second = split == std::string::npos ? "" : rest.substr(split + 1);
  switch (data[0] % 3) {
    case 0: {
      const page::FormulaResult r = page::formula(rest);
      check(r.view.has_value() != r.failure.has_value());
      if (r.failure) check_failure(*r.failure, "formula", rest);
      break;
    }
    case 1: {
      const page::CompositionResult r = page::composition(first, second);
      check(r.view.has_value() != r.failure.has_value());
      if (r.failure) {
        const bool mass = r.failure->field == "molarMass";
        check_failure(*r.failure, mass ? "molarMass" : "shares", mass ? second : first);
        break;
      }
      for (const auto& row : r.view->rows) check(row.size() == r.view->header.size());
      if (r.view->molar_mass_failure) {
        check(!second.empty() && !r.view->molecular);
        check_failure(*r.view->molar_mass_failure, "molarMass", second);
      }
      break;
    }
    default: {
      const page::EquationResult r = page::equation(first, second);
      check(r.view.has_value() != r.failure.has_value());
      if (r.failure) {
        check_failure(*r.failure, "equation", first);
        break;
      }
      check(!(r.view->yield && r.view->yield_failure));
      if (r.view->yield_failure) check_failure(*r.view->yield_failure, "amounts", second);
      if (r.view->yield) check(r.view->yield->rows.size() == r.view->species.size());
      break;
    }
  }
  return 0;
}
