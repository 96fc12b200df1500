// The SMILES reader: the formula of a structure. One pass over the text
// builds the atoms and adds up each atom's bond orders; the hydrogens of the
// organic-subset atoms follow from those sums once every bond is known.
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <stoichiometry/error.h>
#include <stoichiometry/smiles.h>
#include <stoichiometry/weights.h>

#include "atoms.h"
#include "refuse.h"
#include "symbols.h"
#include "text.h"

namespace stoich {

namespace {

using text::is_digit;
using text::is_lower;
using text::is_upper;

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The organic subset's normal valences, lowest first, 0 for none further.
struct Valences {
  char symbol[3];
  int value[3];
};
constexpr Valences kOrganic[] = {
    {"B", {3, 0, 0}}, {"C", {4, 0, 0}}, {"N", {3, 5, 0}},  {"O", {2, 0, 0}},  {"P", {3, 5, 0}},
    {"S", {2, 4, 6}}, {"F", {1, 0, 0}}, {"Cl", {1, 0, 0}}, {"Br", {1, 0, 0}}, {"I", {1, 0, 0}}};

// The hydrogens an organic-subset atom takes (see smiles.h).
std::uint64_t implicit_hydrogens(const Valences& v, std::uint64_t bonds, bool aromatic) {
  for (const int value : v.value) {
    if (value == 0) break;
    const auto target = static_cast<std::uint64_t>(value);
    if (target >= bonds) {
      std::uint64_t free = target - bonds;
      if (aromatic && free > 0) --free;
      return free;
    }
  }
  return 0;
}

struct Fault {
  std::size_t offset = 0;
  errc code = errc::syntax;
  std::string reason;
  std::vector<std::string> names;
};

class SmilesReader {
 public:
  SmilesReader(std::string_view text, WeightTable table)
      : s_(text.substr(0, text.find_first_of(" \t"))),
        table_(table),
        has_(detail::symbol_table().of(table).has) {}

  // False with fault() set where the text is not SMILES.
  bool read() {
    if (s_.empty()) return fail(kNone, "an empty SMILES");
    // At most an atom a byte: one allocation.
    atoms_.reserve(s_.size());
    std::size_t i = 0;
    while (i < s_.size()) {
      const char c = s_[i];
      if (c == '(') {
        if (prev_ == kNone) return fail(i, "a branch '(' with no atom before it");
        if (bond_at_ != kNone)
          return fail(bond_at_, "a bond before a branch: write it inside, C(=O)");
        branches_.push_back({prev_, i});
        ++i;
        if (i < s_.size() && s_[i] == ')') return fail(i, "an empty branch '()'");
      } else if (c == ')') {
        if (branches_.empty()) return fail(i, "a ')' with no '(' before it");
        if (bond_at_ != kNone) return fail(bond_at_, "a bond with no atom after it");
        if (prev_ == kNone) return fail(i, "a ')' right after a '.'");
        prev_ = branches_.back().atom;
        branches_.pop_back();
        ++i;
      } else if (c == '.') {
        if (bond_at_ != kNone) return fail(bond_at_, "a bond with no atom after it");
        if (prev_ == kNone) return fail(i, "a '.' with no atom before it");
        prev_ = kNone;
        ++i;
      } else if (c == '-' || c == '=' || c == '#' || c == '$' || c == ':' || c == '/' ||
                 c == '\\') {
        if (bond_at_ != kNone) return fail(i, "two bonds in a row");
        if (prev_ == kNone) return fail(i, "a bond with no atom before it");
        bond_at_ = i;
        bond_ = c == '=' ? 2 : c == '#' ? 3 : c == '$' ? 4 : 1;
        ++i;
      } else if (is_digit(c) || c == '%') {
        if (!ring_bond(i)) return false;
      } else if (c == '[') {
        if (!bracket_atom(i)) return false;
      } else if (!organic_atom(i)) {
        return false;
      }
    }
    if (bond_at_ != kNone) return fail(bond_at_, "a bond with no atom after it");
    if (!branches_.empty()) return fail(branches_.back().open, "a branch '(' never closed");
    for (const Ring& r : rings_) {
      if (r.atom != kNone) return fail(r.open, "a ring bond never closed");
    }
    if (prev_ == kNone) return fail(s_.size() - 1, "a '.' with no atom after it");
    return true;
  }

  const Fault& fault() const { return fault_; }

  Species species() const {
    // Each element once, in the order it first appears, then into the map:
    // a molecule has few elements and many atoms.
    struct Entry {
      std::string_view symbol;
      int mass_number;  // 0: natural atoms
      std::uint64_t count;
    };
    std::vector<Entry> counts;
    counts.reserve(8);
    const auto count = [&counts](std::string_view symbol, int mass_number, std::uint64_t n) {
      for (Entry& entry : counts) {
        if (entry.symbol == symbol && entry.mass_number == mass_number) {
          entry.count += n;
          return;
        }
      }
      counts.push_back(Entry{symbol, mass_number, n});
    };
    for (const Atom& a : atoms_) {
      const std::uint64_t hydrogens =
          a.organic != nullptr ? implicit_hydrogens(*a.organic, a.bonds, a.aromatic) : a.hydrogens;
      count(a.symbol, a.mass_number, 1);
      // No overflow: at most 9 hydrogens for each of fewer atoms than bytes.
      if (hydrogens != 0) count("H", 0, hydrogens);
    }
    Species out;
    out.charge = charge_;
    for (const Entry& e : counts) {
      if (e.mass_number == 0) {
        out.counts.emplace(std::string(e.symbol), e.count);
      } else {
        out.counts.emplace("[" + std::to_string(e.mass_number) + std::string(e.symbol) + "]",
                           e.count);
      }
    }
    return out;
  }

 private:
  struct Atom {
    std::string_view symbol;            // the element, capitalized as the table has it
    int mass_number = 0;                // a labelled atom's isotope; 0: natural
    const Valences* organic = nullptr;  // an organic-subset atom outside brackets
    bool aromatic = false;
    std::uint64_t bonds = 0;      // the sum of its bond orders
    std::uint64_t hydrogens = 0;  // a bracket atom's
  };
  struct Branch {
    std::size_t atom;  // the atom the branch leaves from
    std::size_t open;  // where its '(' stands
  };
  struct Ring {
    std::size_t atom = kNone;  // the atom where it opened; kNone: not open
    std::size_t open = 0;      // where its number stands
    int bond = 0;              // the order written there; 0: none
  };

  bool fail(std::size_t at, std::string reason, errc code = errc::syntax,
            std::vector<std::string> names = {}) {
    fault_.offset = at;
    fault_.reason = std::move(reason);
    fault_.code = code;
    fault_.names = std::move(names);
    return false;
  }

  // The character at `i` as a message names it.
  std::string shown(std::size_t i) const { return text::shown_at(s_, i); }

  void bond(std::size_t a, std::size_t b, int order) {
    atoms_[a].bonds += static_cast<std::uint64_t>(order);
    atoms_[b].bonds += static_cast<std::uint64_t>(order);
  }

  // A new atom, bonded to the one before it.
  void add(Atom atom) {
    atoms_.push_back(std::move(atom));
    const std::size_t k = atoms_.size() - 1;
    if (prev_ != kNone) bond(prev_, k, bond_at_ != kNone ? bond_ : 1);
    bond_at_ = kNone;
    prev_ = k;
  }

  bool ring_bond(std::size_t& i) {
    const std::size_t at = i;
    std::size_t number = 0;
    if (s_[i] == '%') {
      if (i + 2 >= s_.size() || !is_digit(s_[i + 1]) || !is_digit(s_[i + 2])) {
        return fail(i, "a '%' not followed by two digits");
      }
      number = static_cast<std::size_t>((s_[i + 1] - '0') * 10 + (s_[i + 2] - '0'));
      i += 3;
    } else {
      number = static_cast<std::size_t>(s_[i] - '0');
      ++i;
    }
    if (prev_ == kNone) return fail(at, "a ring bond with no atom before it");
    Ring& r = rings_[number];
    const int written = bond_at_ != kNone ? bond_ : 0;
    bond_at_ = kNone;
    if (r.atom == kNone) {
      r = Ring{prev_, at, written};
      return true;
    }
    if (r.atom == prev_) return fail(at, "a ring bond that closes on its own atom");
    if (written != 0 && r.bond != 0 && written != r.bond) {
      return fail(at, "a ring bond of another order than where it opened, at position " +
                          std::to_string(r.open + 1));
    }
    bond(r.atom, prev_, written != 0 ? written : r.bond != 0 ? r.bond : 1);
    r = Ring{};
    return true;
  }

  // The element `symbol` as the weight table in use has it.
  bool known(std::string_view symbol, std::size_t at) {
    const std::optional<std::size_t> key = detail::key_of(symbol);
    if (key && has_[*key]) return true;
    try {
      detail::refuse_symbol(symbol, table_, at);
    } catch (const error& e) {
      return fail(at, e.reason(), e.code(), e.names());
    }
    return false;
  }

  bool organic_atom(std::size_t& i) {
    const char c = s_[i];
    // An element such as Na or Cu outside brackets; "Sn", "Co" and "Cs" are
    // S and C bonded to an aromatic n, o or s, as the grammar reads them.
    if (is_upper(c) && i + 1 < s_.size() && is_lower(s_[i + 1]) &&
        std::string_view("bcnops").find(s_[i + 1]) == std::string_view::npos &&
        s_.compare(i, 2, "Cl") != 0 && s_.compare(i, 2, "Br") != 0) {
      const std::optional<std::size_t> key = detail::key_of(s_.substr(i, 2));
      if (key && detail::symbol_table().known[*key]) {
        const std::string written(s_.substr(i, 2));
        return fail(i, "'" + written + "' outside brackets: write it as [" + written + "]");
      }
    }
    std::size_t length = 1;
    bool aromatic = false;
    if ((c == 'C' || c == 'B') && i + 1 < s_.size() && s_[i + 1] == (c == 'C' ? 'l' : 'r')) {
      length = 2;
    } else if (c == 'B' || c == 'C' || c == 'N' || c == 'O' || c == 'P' || c == 'S' || c == 'F' ||
               c == 'I') {
    } else if (c == 'b' || c == 'c' || c == 'n' || c == 'o' || c == 'p' || c == 's') {
      aromatic = true;
    } else if (c == '*') {
      return fail(i, "a wildcard atom '*', which has no formula");
    } else if (is_upper(c)) {
      // An element outside the organic subset, such as Na or H.
      std::size_t n = i + 1 < s_.size() && is_lower(s_[i + 1]) ? 2 : 1;
      const std::optional<std::size_t> key = detail::key_of(s_.substr(i, n));
      if (n == 2 && !(key && detail::symbol_table().known[*key])) n = 1;
      const std::string written(s_.substr(i, n));
      return fail(i, "'" + written + "' outside brackets: write it as [" + written + "]");
    } else {
      return fail(i, shown(i) + ", which no SMILES holds here");
    }
    const Valences* v = nullptr;
    const char upper = aromatic ? static_cast<char>(c - 'a' + 'A') : c;
    for (const Valences& entry : kOrganic) {
      if (entry.symbol[0] == upper && std::string_view(entry.symbol).size() == length) v = &entry;
    }
    const std::string_view name = v->symbol;
    if (!known(name, i)) return false;
    Atom atom;
    atom.symbol = name;
    atom.organic = v;
    atom.aromatic = aromatic;
    add(std::move(atom));
    i += length;
    return true;
  }

  // A number of at most `most` digits at `i`, without a leading zero unless
  // it is 0 itself; its digits are passed.
  std::uint64_t digits(std::size_t& i, std::size_t most) const {
    std::uint64_t value = 0;
    for (std::size_t n = 0; n < most && i < s_.size() && is_digit(s_[i]); ++n, ++i) {
      value = value * 10 + static_cast<std::uint64_t>(s_[i] - '0');
    }
    return value;
  }

  bool bracket_atom(std::size_t& i) {
    const std::size_t open = i;
    ++i;
    const auto at_end = [&] { return i >= s_.size(); };
    if (at_end()) return fail(open, "a '[' never closed");
    // The mass number.
    std::uint64_t mass_number = 0;
    const std::size_t mass_at = i;
    if (is_digit(s_[i])) {
      if (s_[i] == '0') return fail(i, "a mass number with a leading zero");
      mass_number = digits(i, 3);
      if (!at_end() && is_digit(s_[i])) return fail(mass_at, "a mass number of more than 3 digits");
    }
    if (at_end()) return fail(open, "a '[' never closed");
    // The symbol: an element's, or an aromatic one.
    const std::size_t symbol_at = i;
    std::string symbol;
    if (is_upper(s_[i])) {
      std::size_t n = 1;
      if (i + 1 < s_.size() && is_lower(s_[i + 1])) {
        // The longer symbol where it is an element, or where neither is:
        // "[Xx]" is refused as Xx.
        const std::optional<std::size_t> two = detail::key_of(s_.substr(i, 2));
        const std::optional<std::size_t> one = detail::key_of(s_.substr(i, 1));
        if (detail::symbol_table().known[*two] || !detail::symbol_table().known[*one]) n = 2;
      }
      symbol = std::string(s_.substr(i, n));
      i += n;
    } else if (s_.compare(i, 2, "se") == 0 || s_.compare(i, 2, "as") == 0) {
      symbol = {static_cast<char>(s_[i] - 'a' + 'A'), s_[i + 1]};
      i += 2;
    } else if (s_[i] == 'b' || s_[i] == 'c' || s_[i] == 'n' || s_[i] == 'o' || s_[i] == 'p' ||
               s_[i] == 's') {
      symbol = std::string(1, static_cast<char>(s_[i] - 'a' + 'A'));
      ++i;
    } else if (s_[i] == '*') {
      return fail(i, "a wildcard atom '*', which has no formula");
    } else {
      return fail(i, shown(i) + " where a bracket atom's element symbol belongs");
    }
    if (!known(symbol, symbol_at)) return false;
    // Chirality, read and ignored.
    if (!at_end() && s_[i] == '@') {
      ++i;
      if (!at_end() && s_[i] == '@') {
        ++i;
      } else if (s_.compare(i, 2, "TH") == 0 || s_.compare(i, 2, "AL") == 0 ||
                 s_.compare(i, 2, "SP") == 0 || s_.compare(i, 2, "TB") == 0 ||
                 s_.compare(i, 2, "OH") == 0) {
        const std::size_t at = i;
        i += 2;
        if (at_end() || !is_digit(s_[i])) return fail(at, "a chirality class without its number");
        digits(i, 2);
      }
    }
    // Hydrogens.
    std::uint64_t hydrogens = 0;
    if (!at_end() && s_[i] == 'H') {
      ++i;
      hydrogens = 1;
      if (!at_end() && is_digit(s_[i])) hydrogens = digits(i, 1);
    }
    // The charge.
    std::int64_t charge = 0;
    if (!at_end() && (s_[i] == '+' || s_[i] == '-')) {
      const char sign = s_[i];
      const std::size_t at = i;
      ++i;
      std::uint64_t size = 1;
      if (!at_end() && s_[i] == sign) {
        size = 2;
        ++i;
      } else if (!at_end() && is_digit(s_[i])) {
        size = digits(i, 2);
        if (!at_end() && is_digit(s_[i])) return fail(at, "a charge beyond 15");
      }
      if (size > 15) return fail(at, "a charge beyond 15");
      charge = sign == '+' ? static_cast<std::int64_t>(size) : -static_cast<std::int64_t>(size);
    }
    // The atom class, read and ignored.
    if (!at_end() && s_[i] == ':') {
      const std::size_t at = i;
      ++i;
      if (at_end() || !is_digit(s_[i])) return fail(at, "an atom class ':' without its number");
      while (!at_end() && is_digit(s_[i])) ++i;
    }
    if (at_end()) return fail(open, "a '[' never closed");
    if (s_[i] != ']') return fail(i, shown(i) + " where the bracket atom's ']' belongs");
    ++i;
    Atom atom;
    const std::optional<ElementInfo> e = element_of(symbol);
    atom.symbol = e->symbol;
    atom.hydrogens = hydrogens;
    if (mass_number != 0) {
      if (!detail::isotope_row(e->number, static_cast<int>(mass_number))) {
        const std::string label = "[" + std::to_string(mass_number) + symbol + "]";
        return fail(mass_at,
                    "no isotope " + label + " in the table of isotopes (data/isotopes.tsv)",
                    errc::unknown_element, {label});
      }
      atom.mass_number = static_cast<int>(mass_number);
    }
    // No overflow: at most 15 for each of fewer atoms than the text has bytes.
    charge_ += charge;
    add(std::move(atom));
    return true;
  }

  std::string_view s_;
  WeightTable table_;
  const std::bitset<detail::kSymbolKeys>& has_;
  std::vector<Atom> atoms_;
  std::vector<Branch> branches_;
  std::array<Ring, 100> rings_{};
  std::size_t prev_ = kNone;
  std::size_t bond_at_ = kNone;  // where a bond written and not yet used stands
  int bond_ = 1;
  std::int64_t charge_ = 0;
  Fault fault_;
};

}  // namespace

Species read_smiles(std::string_view text, WeightTable weights) {
  SmilesReader reader(text, weights);
  if (!reader.read()) {
    const Fault& f = reader.fault();
    std::optional<std::size_t> offset;
    if (f.offset != kNone) offset = f.offset;
    detail::refuse(f.code, f.reason, offset, f.names);
  }
  return reader.species();
}

std::optional<Species> try_read_smiles(std::string_view text, WeightTable weights) {
  SmilesReader reader(text, weights);
  if (!reader.read()) return std::nullopt;
  return reader.species();
}

}  // namespace stoich
