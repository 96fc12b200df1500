// Redox equations: balancing in acidic or basic solution and by the
// half-reaction method. Nothing here writes anything.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <stoichiometry/equation.h>
#include <stoichiometry/error.h>
#include <stoichiometry/formula.h>
#include <stoichiometry/redox.h>

#include "equation_in.h"

namespace stoich {

namespace {

using equation_detail::count_matrix;
using equation_detail::kInt64Max;
using equation_detail::kNone;
using equation_detail::magnitude;
using equation_detail::Matrix;
using equation_detail::refuse;
using equation_detail::Solution;
using equation_detail::solve;
using equation_detail::UWide;
using equation_detail::Wide;

// The species a solution supplies, and the electron.
enum class Supplied { hydron, hydroxide, water, electron, none };

constexpr Supplied kSupplied[] = {Supplied::hydron, Supplied::hydroxide, Supplied::water,
                                  Supplied::electron};

Species species_of(Supplied s) {
  switch (s) {
    case Supplied::hydron:
      return Species{{{"H", 1}}, 1};
    case Supplied::hydroxide:
      return Species{{{"H", 1}, {"O", 1}}, -1};
    case Supplied::water:
      return Species{{{"H", 2}, {"O", 1}}, 0};
    case Supplied::electron:
    case Supplied::none:
      break;
  }
  return Species{{}, -1};
}

const char* text_of(Supplied s) {
  switch (s) {
    case Supplied::hydron:
      return "H+";
    case Supplied::hydroxide:
      return "OH-";
    case Supplied::water:
      return "H2O";
    case Supplied::electron:
    case Supplied::none:
      break;
  }
  return "e-";
}

Supplied supplied(const Species& species) {
  for (const Supplied s : kSupplied) {
    const Species other = species_of(s);
    if (species.charge == other.charge && species.counts == other.counts) return s;
  }
  return Supplied::none;
}

// An equation being balanced: terms whose side is written, and free ones
// whose side the answer decides. Free terms stand as reactants, so that a
// negative coefficient puts one among the products.
struct Work {
  Equation eq;
  std::vector<bool> free;

  void add_free(Supplied s) {
    Term t;
    t.text = text_of(s);
    t.species = species_of(s);
    t.side = Side::reactant;
    eq.terms.push_back(std::move(t));
    free.push_back(true);
  }
  std::size_t find(Supplied s) const {
    for (std::size_t c = 0; c < eq.terms.size(); ++c) {
      if (supplied(eq.terms[c].species) == s) return c;
    }
    return kNone;
  }
};

Work written(const Equation& eq) {
  Work w{eq, std::vector<bool>(eq.terms.size(), false)};
  return w;
}

// The one reaction of `w`, oriented so that the terms written have positive
// coefficients; `dim` is the dimension of the space of reactions.
struct Found {
  std::size_t dim = 0;
  bool ok = false;  // dim 1 and every written term positive
  std::vector<Wide> x;
};

// `kept`: elements that the written terms must conserve among themselves,
// whatever the free ones hold (the O of a peroxide going to O2, not to water).
Found attempt(const Work& w, const std::vector<std::string>& kept = {}) {
  Matrix<Wide> m = count_matrix(w.eq, true);
  for (const std::string& symbol : kept) {
    m.a.resize(m.a.size() + m.cols, 0);
    ++m.rows;
    for (std::size_t c = 0; c < m.cols; ++c) {
      const Term& t = w.eq.terms[c];
      const auto found = t.species.counts.find(symbol);
      if (w.free[c] || found == t.species.counts.end()) continue;
      m.at(m.rows - 1, c) = (t.side == Side::reactant ? 1 : -1) * static_cast<Wide>(found->second);
    }
  }
  const std::vector<Solution> basis = solve(m);
  Found f;
  f.dim = basis.size();
  if (f.dim != 1) return f;
  f.x.assign(w.eq.terms.size(), 0);
  for (const auto& [c, v] : basis[0]) f.x[c] = v;
  bool positive = false, negative = false, zero = false;
  for (std::size_t c = 0; c < f.x.size(); ++c) {
    if (w.free[c]) continue;
    positive = positive || f.x[c] > 0;
    negative = negative || f.x[c] < 0;
    zero = zero || f.x[c] == 0;
  }
  if (negative && !positive) {
    for (Wide& v : f.x) v = -v;
    std::swap(positive, negative);
  }
  f.ok = positive && !negative && !zero;
  return f;
}

[[noreturn]] void too_large() {
  refuse(errc::overflow, "the working numbers grow beyond 127 bits");
}

Wide times(Wide a, Wide b) {
  Wide out;
  if (__builtin_mul_overflow(a, b, &out) || out < -equation_detail::kMax) too_large();
  return out;
}

Wide plus(Wide a, Wide b) {
  Wide out;
  if (__builtin_add_overflow(a, b, &out) || out < -equation_detail::kMax) too_large();
  return out;
}

UWide gcd_wide(UWide a, UWide b) {
  while (b != 0) {
    const UWide r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// The equation of `w` with the coefficients `x`: each free term with a
// coefficient other than 0 at the end of its side, written terms where they
// stand. `added` marks the free terms kept.
struct Placed {
  Equation eq;
  std::vector<std::int64_t> coefficients;
  std::vector<bool> added;
};

Placed place(const Work& w, const std::vector<Wide>& x) {
  Placed out;
  out.eq.arrow = w.eq.arrow;
  out.eq.weights = w.eq.weights;
  std::vector<std::string> too_large_names;
  const auto put = [&](std::size_t c, Side side) {
    Term t = w.eq.terms[c];
    t.side = side;
    const UWide m = magnitude(x[c]);
    if (m > static_cast<UWide>(kInt64Max)) too_large_names.push_back(t.text);
    out.coefficients.push_back(m > static_cast<UWide>(kInt64Max) ? 0
                                                                 : static_cast<std::int64_t>(m));
    out.eq.terms.push_back(std::move(t));
    out.added.push_back(w.free[c]);
  };
  for (const Side side : {Side::reactant, Side::product}) {
    for (std::size_t c = 0; c < x.size(); ++c) {
      if (!w.free[c] && w.eq.terms[c].side == side) put(c, side);
    }
    for (std::size_t c = 0; c < x.size(); ++c) {
      if (w.free[c] && x[c] != 0 && (x[c] > 0) == (side == Side::reactant)) put(c, side);
    }
  }
  if (!too_large_names.empty()) {
    refuse(errc::overflow, "a coefficient would be beyond 2^63 - 1", {{}, too_large_names, {}});
  }
  return out;
}

Balanced balanced_of(const Placed& p) {
  if (!equation_detail::conserves(p.eq, count_matrix(p.eq, true), p.coefficients)) {
    throw std::logic_error("the coefficients found do not balance " +
                           equation_text(p.eq, p.coefficients));
  }
  return Balanced{p.coefficients, equation_text(p.eq, p.coefficients), {}};
}

// ---------------------------------------------------------------------------
// Half-reactions.

// The elements by which a species is paired: those other than H and O, or
// O, or H, for a species of those alone.
std::vector<std::string> keys_of(const Species& s) {
  std::vector<std::string> keys;
  for (const auto& entry : s.counts) {
    if (entry.first != "H" && entry.first != "O") keys.push_back(entry.first);
  }
  if (keys.empty() && s.counts.count("O") != 0) keys.push_back("O");
  if (keys.empty() && s.counts.count("H") != 0) keys.push_back("H");
  return keys;
}

struct Half {
  Work w;
  Found found;
  std::vector<std::size_t> whole;  // the column of the whole for each of w's, or kNone
  Wide electrons = 0;              // > 0 given (oxidation), < 0 taken (reduction)
};

// The half-reaction of the whole's terms `members`, balanced with the
// medium's species `medium` and e-, all free.
Half half_of(const Work& whole, const std::vector<std::size_t>& members,
             const std::vector<Supplied>& medium) {
  Half h;
  h.w.eq.arrow = whole.eq.arrow;
  h.w.eq.weights = whole.eq.weights;
  for (const std::size_t c : members) {
    h.w.eq.terms.push_back(whole.eq.terms[c]);
    h.w.free.push_back(false);
    h.whole.push_back(c);
  }
  for (const Supplied s : medium) {
    h.w.add_free(s);
    h.whole.push_back(whole.find(s));
  }
  h.w.add_free(Supplied::electron);
  h.whole.push_back(kNone);
  // Only O and H are also in the medium's species.
  std::vector<std::string> kept;
  for (const std::size_t c : members) {
    for (std::string& key : keys_of(whole.eq.terms[c].species)) {
      if ((key == "O" || key == "H") && std::find(kept.begin(), kept.end(), key) == kept.end()) {
        kept.push_back(std::move(key));
      }
    }
  }
  h.found = attempt(h.w, kept);
  // e- as a reactant is taken; its coefficient is the last.
  if (h.found.ok) h.electrons = -h.found.x.back();
  return h;
}

struct Pairing {
  std::vector<Half> halves;  // oxidation, then reduction
  std::vector<Wide> x;       // the whole's coefficients
  std::vector<std::int64_t> factors;
  Wide electrons = 0;
};

std::size_t root(std::vector<std::size_t>& parent, std::size_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

// The groups of the whole's terms, other than the medium's species, that are
// joined by a shared key element, each in the order written.
std::vector<std::vector<std::size_t>> groups(const Work& whole) {
  const std::size_t n = whole.eq.terms.size();
  std::vector<std::size_t> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<std::pair<std::string, std::size_t>> first_with;  // key, first term
  std::vector<bool> member(n, false);
  for (std::size_t c = 0; c < n; ++c) {
    if (supplied(whole.eq.terms[c].species) != Supplied::none) continue;
    member[c] = true;
    for (const std::string& key : keys_of(whole.eq.terms[c].species)) {
      const auto found = std::find_if(first_with.begin(), first_with.end(),
                                      [&](const auto& entry) { return entry.first == key; });
      if (found == first_with.end()) {
        first_with.emplace_back(key, c);
      } else {
        parent[root(parent, c)] = root(parent, found->second);
      }
    }
  }
  std::vector<std::vector<std::size_t>> out;
  std::vector<std::size_t> index_of(n, kNone);
  for (std::size_t c = 0; c < n; ++c) {
    if (!member[c]) continue;
    const std::size_t r = root(parent, c);
    if (index_of[r] == kNone) {
      index_of[r] = out.size();
      out.emplace_back();
    }
    out[index_of[r]].push_back(c);
  }
  return out;
}

// The medium's species that half-reactions may use: those of the medium
// asked, or, as written, the H+ or OH- written; H2O in any case.
std::vector<Supplied> half_medium(const Work& whole, Medium medium) {
  std::vector<Supplied> out;
  if (medium == Medium::acidic ||
      (medium == Medium::as_written && whole.find(Supplied::hydron) != kNone)) {
    out.push_back(Supplied::hydron);
  }
  if (medium == Medium::basic ||
      (medium == Medium::as_written && whole.find(Supplied::hydroxide) != kNone)) {
    out.push_back(Supplied::hydroxide);
  }
  out.push_back(Supplied::water);
  return out;
}

// The oxidation and the reduction of the whole, and the whole they make; none
// where the groups make no single pair of them, or their sum puts a written
// species on the wrong side or needs a species that may not be added.
std::optional<Pairing> pair_up(const Work& whole, Medium medium) {
  if (whole.find(Supplied::electron) != kNone) return std::nullopt;
  const std::vector<Supplied> medium_species = half_medium(whole, medium);
  std::vector<Half> halves;
  for (const std::vector<std::size_t>& group : groups(whole)) {
    // Only one oxidation and one reduction can pair: a third half-reaction
    // ends the search before more are worked out (each costs a solve).
    if (halves.size() == 2) return std::nullopt;
    Half h = half_of(whole, group, medium_species);
    if (h.found.ok) {
      halves.push_back(std::move(h));
      continue;
    }
    // One species that both gives and takes electrons: a half-reaction for
    // it with each of the others.
    std::vector<std::size_t> reactants, products;
    for (const std::size_t c : group) {
      (whole.eq.terms[c].side == Side::reactant ? reactants : products).push_back(c);
    }
    const bool one_reactant = reactants.size() == 1 && products.size() >= 2;
    const bool one_product = products.size() == 1 && reactants.size() >= 2;
    if (h.found.dim < 2 || !(one_reactant || one_product)) return std::nullopt;
    const std::size_t single = one_reactant ? reactants[0] : products[0];
    const std::vector<std::size_t>& others = one_reactant ? products : reactants;
    if (halves.size() + others.size() > 2) return std::nullopt;
    for (const std::size_t other : others) {
      std::vector<std::size_t> pair{single, other};
      if (other < single) std::swap(pair[0], pair[1]);
      Half split = half_of(whole, pair, medium_species);
      if (!split.found.ok) return std::nullopt;
      halves.push_back(std::move(split));
    }
  }
  std::size_t oxidation = kNone, reduction = kNone;
  for (std::size_t k = 0; k < halves.size(); ++k) {
    const Wide e = halves[k].electrons;
    if (e == 0) return std::nullopt;  // its amount is not tied to the electrons
    std::size_t& slot = e > 0 ? oxidation : reduction;
    if (slot != kNone) return std::nullopt;
    slot = k;
  }
  if (oxidation == kNone || reduction == kNone) return std::nullopt;

  Pairing p;
  p.halves.push_back(std::move(halves[oxidation]));
  p.halves.push_back(std::move(halves[reduction]));
  const UWide given = magnitude(p.halves[0].electrons);
  const UWide taken = magnitude(p.halves[1].electrons);
  const UWide g = gcd_wide(given, taken);
  const Wide f_ox = static_cast<Wide>(taken / g), f_red = static_cast<Wide>(given / g);
  const Wide lcm = times(static_cast<Wide>(given), f_ox);
  p.x.assign(whole.eq.terms.size(), 0);
  for (std::size_t k = 0; k < 2; ++k) {
    const Half& h = p.halves[k];
    const Wide factor = k == 0 ? f_ox : f_red;
    for (std::size_t c = 0; c < h.found.x.size(); ++c) {
      const Wide v = times(h.found.x[c], factor);
      if (c + 1 == h.found.x.size()) continue;  // the electrons, which cancel
      const std::size_t to = h.whole[c];
      if (to == kNone) {
        if (v != 0) return std::nullopt;  // would need a species that may not be added
        continue;
      }
      // Signs as count_matrix puts them: a free term stands as a reactant.
      const bool here_reactant = h.w.free[c] || h.w.eq.terms[c].side == Side::reactant;
      const bool there_reactant = whole.free[to] || whole.eq.terms[to].side == Side::reactant;
      p.x[to] = plus(p.x[to], here_reactant == there_reactant ? v : -v);
    }
  }
  UWide common = 0;
  for (const Wide v : p.x) common = gcd_wide(common, magnitude(v));
  for (std::size_t c = 0; c < p.x.size(); ++c) {
    if (common > 1) p.x[c] /= static_cast<Wide>(common);
    if (!whole.free[c] && p.x[c] <= 0) return std::nullopt;
  }
  if (f_ox > kInt64Max || f_red > kInt64Max) too_large();
  p.factors = {static_cast<std::int64_t>(f_ox), static_cast<std::int64_t>(f_red)};
  p.electrons =
      common > 1 && static_cast<UWide>(lcm) % common == 0 ? lcm / static_cast<Wide>(common) : lcm;
  return p;
}

std::vector<HalfReaction> half_reactions(const Pairing& p) {
  std::vector<HalfReaction> out;
  for (std::size_t k = 0; k < p.halves.size(); ++k) {
    const Half& h = p.halves[k];
    const Placed placed = place(h.w, h.found.x);
    HalfReaction r;
    r.kind = k == 0 ? HalfKind::oxidation : HalfKind::reduction;
    r.balanced = balanced_of(placed);
    r.equation = placed.eq;
    const UWide e = magnitude(h.electrons);
    if (e > static_cast<UWide>(kInt64Max)) too_large();
    r.electrons = static_cast<std::int64_t>(e);
    r.factor = p.factors[k];
    out.push_back(std::move(r));
  }
  return out;
}

std::string chosen_note(const std::vector<HalfReaction>& halves) {
  return "note: other combinations of these species conserve the atoms and the charge too; this is "
         "the one "
         "that the half-reactions " +
         halves[0].balanced.text + " and " + halves[1].balanced.text + " give";
}

std::int64_t narrow(Wide v) {
  if (v > kInt64Max || v < -kInt64Max) too_large();
  return static_cast<std::int64_t>(v);
}

}  // namespace

namespace equation_detail {

std::optional<Paired> paired_coefficients(const Equation& eq) {
  const Work whole = written(eq);
  const std::optional<Pairing> p = pair_up(whole, Medium::as_written);
  if (!p) return std::nullopt;
  Paired out;
  for (const Wide v : p->x) out.coefficients.push_back(narrow(v));
  out.note = chosen_note(half_reactions(*p));
  return out;
}

}  // namespace equation_detail

RedoxBalanced balance_redox(const Equation& equation, Medium medium) {
  Work w = written(equation);
  if (medium != Medium::as_written) {
    const Supplied ion = medium == Medium::acidic ? Supplied::hydron : Supplied::hydroxide;
    for (const Supplied s : {ion, Supplied::water}) {
      if (w.find(s) == kNone) w.add_free(s);
    }
  }
  Found found = attempt(w);
  if (found.dim == 0 && medium != Medium::as_written && w.find(Supplied::electron) == kNone) {
    Work with_electrons = w;
    with_electrons.add_free(Supplied::electron);
    Found again = attempt(with_electrons);
    if (again.dim != 0) {
      w = std::move(with_electrons);
      found = std::move(again);
    }
  }
  std::optional<Pairing> pairing = pair_up(w, medium);
  RedoxBalanced out;
  std::vector<Wide> x;
  if (found.ok) {
    x = found.x;
  } else if (found.dim >= 2 && pairing) {
    x = pairing->x;
  } else {
    // No single answer: the reason balance gives, with each species added
    // where the one reaction, if any, puts it.
    std::vector<Wide> sides(w.eq.terms.size(), 1);
    if (found.dim == 1) sides = found.x;
    const Placed placed = place(w, sides);
    // Raises, unless the half-reactions as placed decide it.
    const Balanced b = stoich::balance(placed.eq);
    out.equation = placed.eq;
    out.added = placed.added;
    out.balanced = b;
    out.note = b.note;
    return out;
  }
  if (pairing) {
    out.halves = half_reactions(*pairing);
    out.electrons = narrow(pairing->electrons);
    if (!found.ok) out.note = chosen_note(out.halves);
  }
  Placed placed = place(w, x);
  out.balanced = balanced_of(placed);
  out.balanced.note = out.note;
  out.equation = std::move(placed.eq);
  out.added = std::move(placed.added);
  return out;
}

}  // namespace stoich
