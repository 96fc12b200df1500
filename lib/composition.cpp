// Compositions by mass as text: "C=40.0 H=6.71 O=53.28".
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <stoichiometry/composition.h>
#include <stoichiometry/number_text.h>

#include "notation_in.h"
#include "refuse.h"
#include "symbols.h"
#include "text.h"

namespace stoich {

namespace {

using detail::refuse;
using text::is_blank;
using text::scan_number;

}  // namespace

bool well_formed_number(std::string_view number) {
  if (number.empty()) return false;
  const text::NumberScan scan = scan_number(number, 0, true);
  return scan.fault == std::string_view::npos && scan.end == number.size();
}

std::optional<int> written_decimals(std::string_view number) {
  if (!well_formed_number(number)) return std::nullopt;
  return scan_number(number, 0, true).decimals;
}

namespace {

Share share_of(std::string_view item, WeightTable weights) {
  if (item.empty()) refuse(errc::syntax, "an empty share: write SYMBOL=NUMBER", 0);
  const std::size_t equals = item.find('=');
  if (equals == std::string_view::npos) {
    refuse(errc::syntax,
           "no '=' after \"" + std::string(item) + "\": write SYMBOL=NUMBER, as C=40.0",
           item.size());
  }
  if (equals == 0) refuse(errc::syntax, "a share with no element symbol before '='", 0);
  const std::string symbol(item.substr(0, equals));
  // Shares are of elements, as an analysis gives them; a label names one
  // isotope, which no analysis by mass reports.
  if (symbol[0] == '[') {
    refuse(errc::syntax, "an isotope label \"" + symbol + "\": a share names an element, as C=40.0",
           0);
  }
  if (!detail::weight_of(symbol, weights)) detail::refuse_symbol(symbol, weights, 0);
  if (item.substr(equals + 1) == "rest") return Share{symbol, 0.0, std::nullopt, true};
  const text::NumberScan scan = scan_number(item, equals + 1, true);
  if (scan.fault != std::string_view::npos) refuse(errc::syntax, scan.what, scan.fault);
  const std::string comma = text::decimal_comma(item, equals + 1, scan.end);
  if (!comma.empty()) refuse(errc::syntax, comma, scan.end);
  if (scan.end < item.size()) {
    refuse(errc::syntax, "an unexpected " + text::shown_at(item, scan.end) + " in the number",
           scan.end);
  }
  double value = 0.0;
  if (!text::to_double(item.substr(equals + 1), value) || !std::isfinite(value)) {
    refuse(errc::bad_value, "a number too large or too small for a double", equals + 1);
  }
  return Share{symbol, value, scan.decimals};
}

Composition composition_of_text(std::string_view text, WeightTable weights,
                                const detail::Places& places) {
  std::vector<Share> shares;
  std::vector<std::size_t> starts;
  std::size_t i = 0;
  while (true) {
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i == text.size()) break;
    const std::size_t start = i;
    while (i < text.size() && !is_blank(text[i])) ++i;
    try {
      shares.push_back(share_of(text.substr(start, i - start), weights));
    } catch (const input_error& e) {
      // Every fault of an item has its place in the item.
      refuse(e.code(), e.reason(), start + e.offset().value_or(0), e.names());
    }
    // Linear all the same: at most one share of each element comes before
    // the first one given twice.
    for (std::size_t k = 0; k + 1 < shares.size(); ++k) {
      if (shares[k].symbol == shares.back().symbol) {
        refuse(errc::duplicate,
               shares.back().symbol + " is given twice, first at position " +
                   std::to_string(places(starts[k]) + 1),
               start, {shares.back().symbol});
      }
    }
    for (std::size_t k = 0; shares.back().rest && k + 1 < shares.size(); ++k) {
      if (shares[k].rest) {
        refuse(errc::syntax,
               "a second rest: only one element can be the rest, and " + shares[k].symbol +
                   " is, at position " + std::to_string(places(starts[k]) + 1),
               start, {shares.back().symbol});
      }
    }
    starts.push_back(start);
  }
  if (shares.empty()) refuse(errc::syntax, "no shares: write SYMBOL=NUMBER ...", 0);
  return shares;
}

}  // namespace

Share read_share(std::string_view item, WeightTable weights) {
  return detail::read_as_written(
      item, [&](std::string_view s, const detail::Places&) { return share_of(s, weights); },
      detail::Forms::plain);
}

Composition read_composition(std::string_view text, WeightTable weights) {
  return detail::read_as_written(
      text,
      [&](std::string_view s, const detail::Places& places) {
        return composition_of_text(s, weights, places);
      },
      detail::Forms::plain);
}

Composition composition_of(const std::map<std::string, double>& shares) {
  Composition out;
  out.reserve(shares.size());
  for (const auto& [symbol, value] : shares) out.push_back(Share{symbol, value, std::nullopt});
  return out;
}

std::string as_written(const Share& share) {
  const std::optional<int>& decimals = share.decimals;
  return decimals && *decimals >= 0 && *decimals <= 20 ? fixed(share.value, *decimals)
                                                       : shortest(share.value);
}

Composition fill_rest(Composition shares, std::optional<double> sample,
                      std::optional<int> sample_decimals) {
  Share* rest = nullptr;
  double total = 0.0;
  // The coarsest place of the numbers subtracted: 100 % is exact.
  bool known = !sample || sample_decimals.has_value();
  std::optional<int> coarsest = sample ? sample_decimals : std::nullopt;
  for (Share& s : shares) {
    if (s.rest) {
      if (rest != nullptr) {
        refuse(errc::bad_value,
               "two rests, " + rest->symbol + " and " + s.symbol +
                   ": only one element can be the rest",
               std::nullopt, {s.symbol});
      }
      rest = &s;
      continue;
    }
    total = total + s.value;
    if (!s.decimals) {
      known = false;
    } else if (!coarsest || *s.decimals < *coarsest) {
      coarsest = s.decimals;
    }
  }
  if (rest == nullptr) return shares;
  if (shares.size() == 1) {
    refuse(errc::bad_value, rest->symbol + "=rest alone: give the other shares", std::nullopt,
           {rest->symbol});
  }
  const double whole = sample ? *sample : 100.0;
  rest->value = whole - total;
  if (!(rest->value > 0.0)) {
    const std::string sum = known && coarsest && *coarsest >= 0 && *coarsest <= 20
                                ? fixed(total, *coarsest)
                                : shortest(total);
    refuse(errc::bad_value,
           "the other shares add up to " + sum + (sample ? " g, the sample's mass or more" : "") +
               ": nothing is left for " + rest->symbol,
           std::nullopt, {rest->symbol});
  }
  rest->decimals = known ? coarsest : std::nullopt;
  return shares;
}

std::map<std::string, double> share_map(const Composition& shares) {
  std::map<std::string, double> out;
  for (const Share& s : shares) out.emplace(s.symbol, s.value);
  return out;
}

}  // namespace stoich
