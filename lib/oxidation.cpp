// Oxidation numbers of species and of the species of an equation. Nothing
// here writes anything.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <stoichiometry/equation.h>
#include <stoichiometry/error.h>
#include <stoichiometry/formula.h>
#include <stoichiometry/oxidation.h>
#include <stoichiometry/redox.h>
#include <stoichiometry/weights.h>

#include "equation_in.h"

namespace stoich {

namespace {

using equation_detail::refuse;

__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UWide;

// The group (1 to 18) of an element by its atomic number; the lanthanides
// and actinides count in group 3.
int group_of(int z) {
  if (z == 1) return 1;
  if (z == 2) return 18;
  constexpr int kPeriodEnds[] = {2, 10, 18, 36, 54, 86, 118};
  int start = 2;
  for (std::size_t p = 1; p < sizeof kPeriodEnds / sizeof kPeriodEnds[0]; ++p) {
    const int end = kPeriodEnds[p];
    if (z <= end) {
      const int offset = z - start;  // 1 for the period's first element
      const int length = end - start;
      if (offset <= 2) return offset;
      if (length == 8) return offset + 10;
      if (length == 18) return offset;
      return offset <= 17 ? 3 : offset - 14;
    }
    start = end;
  }
  return 0;
}

std::optional<int> number_of(std::string_view symbol) {
  const std::optional<ElementInfo> e = element_of(symbol);
  if (!e) return std::nullopt;
  return e->number;
}

// The element of a count's key: a labelled atom ("[13C]", "[2H]") is its
// element's.
std::string element_of_key(const std::string& key) {
  if (key.empty() || key[0] != '[') return key;
  std::size_t i = 1;
  while (i < key.size() && key[i] >= '0' && key[i] <= '9') ++i;
  const std::size_t close = key.find(']', i);
  return key.substr(i, close == std::string::npos ? std::string::npos : close - i);
}

// Before C in the sequence, H aside: what makes H -1 in a hydride.
bool before_carbon(std::string_view symbol) {
  const std::optional<std::size_t> rank = sequence_rank(symbol), carbon = sequence_rank("C");
  return symbol != "H" && rank && *rank < *carbon;
}

// A metal: groups 1 to 12 but H, and Al, Ga, In, Tl, Sn, Pb, Bi, Po.
bool is_metal(std::string_view symbol) {
  const std::optional<int> z = number_of(symbol);
  if (!z || *z == 1) return false;
  const int g = group_of(*z);
  if (g >= 1 && g <= 12) return true;
  for (const std::string_view m : {"Al", "Ga", "In", "Tl", "Sn", "Pb", "Bi", "Po"}) {
    if (symbol == m) return true;
  }
  return false;
}

[[noreturn]] void too_large() {
  refuse(errc::overflow, "the oxidation numbers' arithmetic goes beyond 63 bits");
}

Fraction reduced(Wide n, Wide d) {
  // Negation of the least 128-bit value would overflow.
  constexpr Wide kMost = static_cast<Wide>(~static_cast<UWide>(0) >> 1);
  if (n < -kMost || d < -kMost || d == 0) too_large();
  if (d < 0) n = -n, d = -d;
  Wide a = n < 0 ? -n : n, b = d;
  while (b != 0) {
    const Wide r = a % b;
    a = b;
    b = r;
  }
  if (a > 1) n /= a, d /= a;
  constexpr Wide kMax = INT64_MAX;
  if (n > kMax || n < -kMax || d > kMax) too_large();
  return Fraction{static_cast<std::int64_t>(n), static_cast<std::int64_t>(d)};
}

Wide checked_mul(Wide a, Wide b) {
  Wide out;
  if (__builtin_mul_overflow(a, b, &out)) too_large();
  return out;
}

Wide checked_add(Wide a, Wide b) {
  Wide out;
  if (__builtin_add_overflow(a, b, &out)) too_large();
  return out;
}

Wide checked_sub(Wide a, Wide b) {
  Wide out;
  if (__builtin_sub_overflow(a, b, &out)) too_large();
  return out;
}

struct Atom {
  std::string element;
  Wide count = 0;
  std::optional<Fraction> value;
};

void set(Atom& a, std::int64_t n) { a.value = Fraction{n, 1}; }

// What the charge leaves for the one element left.
Fraction what_is_left(const std::vector<Atom>& atoms, const Atom& left, std::int64_t charge) {
  // charge - sum of the others, each a fraction n/d times its count.
  Wide num = charge, den = 1;
  for (const Atom& a : atoms) {
    if (&a == &left) continue;
    const Wide n = checked_mul(a.value->numerator, a.count), d = a.value->denominator;
    // num/den - n/d
    Wide x;
    if (__builtin_sub_overflow(checked_mul(num, d), checked_mul(n, den), &x)) too_large();
    num = x;
    den = checked_mul(den, d);
    const Fraction r = reduced(num, den);
    num = r.numerator;
    den = r.denominator;
  }
  return reduced(num, checked_mul(den, left.count));
}

std::vector<Atom*> undecided(std::vector<Atom>& atoms) {
  std::vector<Atom*> out;
  for (Atom& a : atoms) {
    if (!a.value) out.push_back(&a);
  }
  return out;
}

std::string listed(const std::vector<Atom*>& atoms) {
  std::string out;
  for (std::size_t k = 0; k < atoms.size(); ++k) {
    if (k != 0) out += k + 1 == atoms.size() ? " and " : ", ";
    out += atoms[k]->element;
  }
  return out;
}

// The elements of `species` in the order `written` names them.
std::vector<Atom> atoms_of(const Species& species, std::string_view written) {
  std::vector<Atom> atoms;
  const auto add = [&](const std::string& element, Wide count) {
    for (Atom& a : atoms) {
      if (a.element == element) {
        if (__builtin_add_overflow(a.count, count, &a.count)) too_large();
        return;
      }
    }
    atoms.push_back(Atom{element, count, std::nullopt});
  };
  // First the order of the text, then the counts.
  std::vector<std::string> order;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] < 'A' || written[i] > 'Z') continue;
    std::string symbol(1, written[i]);
    if (i + 1 < written.size() && written[i + 1] >= 'a' && written[i + 1] <= 'z')
      symbol += written[i + 1];
    if (std::find(order.begin(), order.end(), symbol) == order.end()) order.push_back(symbol);
  }
  for (const std::string& symbol : order) {
    for (const auto& [key, count] : species.counts) {
      if (element_of_key(key) == symbol) add(symbol, static_cast<Wide>(count));
    }
  }
  for (const auto& [key, count] : species.counts) {
    const std::string element = element_of_key(key);
    if (std::find(order.begin(), order.end(), element) == order.end())
      add(element, static_cast<Wide>(count));
  }
  return atoms;
}

}  // namespace

bool operator==(const Fraction& a, const Fraction& b) noexcept {
  return a.numerator == b.numerator && a.denominator == b.denominator;
}

std::string oxidation_text(const Fraction& f) {
  std::string out = f.numerator > 0 ? "+" : "";
  out += std::to_string(f.numerator);
  if (f.denominator != 1) out += "/" + std::to_string(f.denominator);
  return out;
}

std::optional<std::size_t> sequence_rank(std::string_view symbol) {
  const std::optional<int> z = number_of(symbol);
  if (!z) return std::nullopt;
  // Made at the first call: the groups in the sequence's order, H standing
  // between 15 and 16, each from its heaviest element.
  static const std::vector<std::size_t> ranks = [] {
    constexpr int kGroups[] = {18, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 16, 17};
    const int count = static_cast<int>(element_count());
    std::vector<std::size_t> out(static_cast<std::size_t>(count) + 1, 0);
    std::size_t rank = 0;
    for (const int g : kGroups) {
      for (int other = count; other >= 1; --other) {
        if ((other == 1 ? 0 : group_of(other)) == g) out[static_cast<std::size_t>(other)] = rank++;
      }
    }
    return out;
  }();
  return ranks[static_cast<std::size_t>(*z)];
}

namespace {

bool is_nonmetal(std::string_view symbol) {
  for (const std::string_view n :
       {"H", "B", "C", "N", "O", "F", "Si", "P", "S", "Cl", "As", "Se", "Br", "Te", "I", "At"}) {
    if (symbol == n) return true;
  }
  const std::optional<int> z = number_of(symbol);
  return z && group_of(*z) == 18;
}

void append_count(const std::string& symbol, std::uint64_t count, std::string& out) {
  out += symbol;
  if (count != 1) out += std::to_string(count);
}

}  // namespace

std::string conventional_formula(const Species& species) {
  const bool hill = species.counts.empty() || species.counts.count("C") != 0 ||
                    std::any_of(species.counts.begin(), species.counts.end(),
                                [](const auto& entry) { return !sequence_rank(entry.first); });
  if (hill) return hill_formula(species);
  std::vector<std::string> symbols;
  for (const auto& entry : species.counts) symbols.push_back(entry.first);
  std::sort(symbols.begin(), symbols.end(), [](const std::string& a, const std::string& b) {
    return *sequence_rank(a) < *sequence_rank(b);
  });
  const auto count_of = [&](const char* symbol) {
    const auto found = species.counts.find(symbol);
    return found == species.counts.end() ? std::uint64_t{0} : found->second;
  };
  const bool oxygen = count_of("O") != 0;
  const bool oxoanion =
      oxygen && std::any_of(symbols.begin(), symbols.end(), [](const std::string& s) {
        return s != "H" && s != "O" && s != "F" && is_nonmetal(s);
      });
  std::string out;
  const bool metals = std::any_of(symbols.begin(), symbols.end(),
                                  [](const std::string& s) { return !is_nonmetal(s); });
  if (!oxoanion && metals && oxygen && count_of("H") == count_of("O") &&
      std::all_of(symbols.begin(), symbols.end(),
                  [](const std::string& s) { return s == "H" || s == "O" || !is_nonmetal(s); })) {
    // A hydroxide.
    for (const std::string& s : symbols) {
      if (s != "H" && s != "O") append_count(s, species.counts.at(s), out);
    }
    const std::uint64_t n = count_of("O");
    out += n == 1 ? "OH" : "(OH)" + std::to_string(n);
  } else if (oxoanion) {
    for (const int part : {0, 1, 2, 3}) {
      for (const std::string& s : symbols) {
        const int of = !is_nonmetal(s) ? 0 : s == "H" ? 1 : s == "O" ? 3 : 2;
        if (of == part) append_count(s, species.counts.at(s), out);
      }
    }
  } else {
    for (const std::string& s : symbols) append_count(s, species.counts.at(s), out);
  }
  if (species.charge != 0) {
    const std::uint64_t m = species.charge < 0 ? 0 - static_cast<std::uint64_t>(species.charge)
                                               : static_cast<std::uint64_t>(species.charge);
    out += '^';
    if (m != 1) out += std::to_string(m);
    out += species.charge < 0 ? '-' : '+';
  }
  return out;
}

std::optional<Fraction> OxidationNumbers::of(std::string_view element) const {
  for (const ElementOxidation& e : elements) {
    if (e.element == element) return e.value;
  }
  return std::nullopt;
}

OxidationNumbers oxidation_numbers(const Species& species, std::string_view written) {
  std::vector<Atom> atoms = atoms_of(species, written);
  OxidationNumbers out;
  const std::int64_t charge = species.charge;
  if (atoms.size() == 1) {
    atoms[0].value = reduced(charge, atoms[0].count);
  } else if (!atoms.empty()) {
    const bool hydride = std::all_of(atoms.begin(), atoms.end(), [](const Atom& a) {
      return a.element == "H" || before_carbon(a.element);
    });
    Atom* oxygen = nullptr;
    for (Atom& a : atoms) {
      const std::optional<int> z = number_of(a.element);
      const int g = z ? group_of(*z) : 0;
      if (a.element == "F") {
        set(a, -1);
      } else if (a.element == "H") {
        set(a, hydride ? -1 : 1);
      } else if (a.element == "O") {
        oxygen = &a;
      } else if (g == 1 || g == 2) {
        set(a, g);
      }
    }
    // O is -2 unless it is the one left.
    if (oxygen != nullptr && undecided(atoms).size() > 1) set(*oxygen, -2);
    // The latest in the sequence takes its group's usual negative number.
    std::vector<Atom*> left = undecided(atoms);
    while (left.size() > 1) {
      const auto rank = [](const Atom& a) { return sequence_rank(a.element).value_or(0); };
      Atom* latest =
          &*std::max_element(atoms.begin(), atoms.end(),
                             [&](const Atom& a, const Atom& b) { return rank(a) < rank(b); });
      if (latest->value) break;
      const std::optional<int> z = number_of(latest->element);
      const int g = z ? group_of(*z) : 0;
      if (g < 14 || g > 17) break;
      set(*latest, g - 18);
      left = undecided(atoms);
    }
    if (left.size() == 2 && oxygen != nullptr) {
      // A metal's salt of an oxoanion: the nonmetal at its highest.
      Atom* metal = is_metal(left[0]->element)   ? left[0]
                    : is_metal(left[1]->element) ? left[1]
                                                 : nullptr;
      Atom* other = metal == left[0] ? left[1] : left[0];
      const std::optional<int> z = number_of(other->element);
      const int g = z ? group_of(*z) : 0;
      if (metal != nullptr && !is_metal(other->element) && g >= 13 && g <= 17) {
        set(*other, g - 10);
        out.note = "note: the formula alone does not tell " + metal->element + " from " +
                   other->element + "; " + other->element + " is taken at its highest, " +
                   oxidation_text(*other->value) + ", as in its oxoanion";
        left = undecided(atoms);
      }
    }
    if (left.size() > 1) {
      std::vector<std::string> names;
      for (const Atom* a : left) names.push_back(a->element);
      refuse(errc::no_solution,
             "the formula alone does not tell the oxidation numbers of " + listed(left) +
                 ": give its ions one by one",
             {{}, names, {}});
    }
    if (left.size() == 1) left[0]->value = what_is_left(atoms, *left[0], charge);
  }
  for (Atom& a : atoms) out.elements.push_back(ElementOxidation{a.element, *a.value});
  return out;
}

EquationOxidation oxidation_numbers(const Equation& equation) {
  EquationOxidation out;
  for (const Term& t : equation.terms) {
    if (t.species.counts.empty()) {
      out.species.emplace_back();  // the electron
      continue;
    }
    out.species.push_back(oxidation_numbers(t.species, t.text));
  }
  // Each element's numbers on each side, in the order first named.
  std::vector<std::string> elements;
  for (const OxidationNumbers& n : out.species) {
    for (const ElementOxidation& e : n.elements) {
      if (std::find(elements.begin(), elements.end(), e.element) == elements.end())
        elements.push_back(e.element);
    }
  }
  const auto add_agent = [](std::vector<std::string>& agents, const std::string& species) {
    if (std::find(agents.begin(), agents.end(), species) == agents.end()) agents.push_back(species);
  };
  for (const std::string& element : elements) {
    for (std::size_t r = 0; r < equation.terms.size(); ++r) {
      if (equation.terms[r].side != Side::reactant) continue;
      const std::optional<Fraction> from = out.species[r].of(element);
      if (!from) continue;
      for (std::size_t p = 0; p < equation.terms.size(); ++p) {
        if (equation.terms[p].side != Side::product) continue;
        const std::optional<Fraction> to = out.species[p].of(element);
        if (!to || *to == *from) continue;
        const bool rises = static_cast<Wide>(to->numerator) * from->denominator >
                           static_cast<Wide>(from->numerator) * to->denominator;
        std::vector<OxidationChange>& changes = rises ? out.oxidised : out.reduced;
        const auto same =
            std::find_if(changes.begin(), changes.end(), [&](const OxidationChange& c) {
              return c.element == element && c.from == *from && c.to == *to;
            });
        const std::string& name = equation.terms[r].text;
        if (same == changes.end()) {
          changes.push_back(OxidationChange{element, *from, *to, {name}});
        } else if (std::find(same->reactants.begin(), same->reactants.end(), name) ==
                   same->reactants.end()) {
          same->reactants.push_back(name);
        }
        add_agent(rises ? out.reducing_agents : out.oxidising_agents, name);
      }
    }
  }
  // The electrons: those the half-reactions pass, where the equation balances.
  try {
    const RedoxBalanced r = balance_redox(equation, Medium::as_written);
    out.balanced = r.balanced;
    out.electrons = r.electrons;
  } catch (const no_answer&) {
    return out;
  }
  // Where no half-reactions pair up (Zn + CuSO4, whose sulfate joins them):
  // the rise of each oxidised element, one change each, over the reactants
  // it changes in.
  if (out.electrons != 0) return out;
  Wide num = 0, den = 1;
  for (const OxidationChange& c : out.oxidised) {
    const auto count =
        std::count_if(out.oxidised.begin(), out.oxidised.end(),
                      [&](const OxidationChange& other) { return other.element == c.element; });
    if (count != 1) return out;
    for (std::size_t t = 0; t < equation.terms.size(); ++t) {
      const Term& term = equation.terms[t];
      if (term.side != Side::reactant ||
          std::find(c.reactants.begin(), c.reactants.end(), term.text) == c.reactants.end()) {
        continue;
      }
      Wide atoms = 0;
      for (const auto& [key, n] : term.species.counts) {
        if (element_of_key(key) == c.element) atoms = checked_add(atoms, static_cast<Wide>(n));
      }
      atoms = checked_mul(atoms, out.balanced->coefficients[t]);
      // rise = to - from
      const Fraction rise = reduced(checked_sub(checked_mul(c.to.numerator, c.from.denominator),
                                                checked_mul(c.from.numerator, c.to.denominator)),
                                    checked_mul(c.to.denominator, c.from.denominator));
      const Fraction sum =
          reduced(checked_add(checked_mul(num, rise.denominator),
                              checked_mul(checked_mul(atoms, rise.numerator), den)),
                  checked_mul(den, rise.denominator));
      num = sum.numerator;
      den = sum.denominator;
    }
  }
  if (den == 1 && num > 0) out.electrons = static_cast<std::int64_t>(num);
  return out;
}

}  // namespace stoich
