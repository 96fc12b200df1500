// The MDL molfile and SD file reader (see molfile.h): lines in one pass,
// each record's atoms and bonds into counts, hydrogens by the valence model.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <stoichiometry/molfile.h>
#include <stoichiometry/weights.h>

#include "atoms.h"
#include "symbols.h"
#include "text.h"

namespace stoich {

namespace {

// A fault of one record: where and why.
struct Fault {
  std::size_t line;
  std::string reason;
};

struct Atom {
  std::string_view symbol;  // as the weight table has it
  int number = 0;
  int charge = 0;
  int mass = 0;                   // 0: natural
  int mass_difference = 0;        // V2000's atom block, until M  ISO
  int radical = 0;                // unpaired electrons taken from the hydrogens
  int valence = -1;               // given; -1 for the model's
  std::uint64_t bond_halves = 0;  // twice the sum of bond orders
  bool aromatic_bond = false;
};

// Valence electrons of the main-group elements; 0 for those that take no
// implicit hydrogens.
int valence_electrons(int z) {
  switch (z) {
    case 1:
    case 3:
    case 11:
    case 19:
    case 37:
    case 55:
    case 87:
      return 1;
    case 4:
    case 12:
    case 20:
    case 38:
    case 56:
    case 88:
      return 2;
    case 5:
    case 13:
      return 3;
    case 6:
    case 14:
    case 32:
    case 50:
    case 82:
      return 4;
    case 7:
    case 15:
    case 33:
    case 51:
    case 83:
      return 5;
    case 8:
    case 16:
    case 34:
    case 52:
      return 6;
    case 9:
    case 17:
    case 35:
    case 53:
    case 85:
      return 7;
    default:
      return 0;
  }
}

// The hydrogens the valence model gives an atom.
std::uint64_t implicit_hydrogens(const Atom& a) {
  const std::uint64_t bonds = (a.bond_halves + 1) / 2;  // aromatic halves rounded up
  if (a.valence >= 0) {
    const auto v = static_cast<std::uint64_t>(a.valence);
    return v > bonds ? v - bonds : 0;
  }
  const int electrons = valence_electrons(a.number);
  if (electrons == 0) return 0;
  const int shifted = electrons - a.charge;
  if (shifted < 0 || shifted > 8) return 0;
  int lowest = shifted <= 4 ? shifted : 8 - shifted;
  // The higher valences of P, S, the halogens and their like, neutral only.
  std::vector<int> valences{lowest};
  if (a.charge == 0 && a.number > 10 && electrons >= 5) {
    for (int v = lowest + 2; v <= electrons; v += 2) valences.push_back(v);
  }
  for (const int v : valences) {
    const auto target = static_cast<std::uint64_t>(v);
    if (target >= bonds) {
      const std::uint64_t free = target - bonds;
      const auto radical = static_cast<std::uint64_t>(a.radical);
      return free > radical ? free - radical : 0;
    }
  }
  return 0;
}

class Reader {
 public:
  Reader(std::string_view text, WeightTable table, std::string_view id_field)
      : s_(text), table_(table), id_field_(id_field) {
    content_end_ = s_.find_last_not_of(" \t\r\n");
    content_end_ = content_end_ == std::string_view::npos ? 0 : content_end_ + 1;
  }

  std::vector<MolRecord> read() {
    std::vector<MolRecord> out;
    while (pos_ < s_.size()) {
      // Blank lines between records are nothing.
      const std::size_t start = pos_;
      const std::size_t start_line = line_;
      std::string_view l = peek();
      if (trim(l).empty() && only_blank_left()) break;
      MolRecord r;
      r.number = out.size() + 1;
      r.line = start_line + 1;
      (void)start;
      try {
        r.species = record(r);
      } catch (const Fault& f) {
        r.species.reset();
        r.fault_line = f.line;
        r.fault = f.reason;
      }
      if (!id_field_.empty()) r.id.clear();
      skip_to_record_end(r);
      out.push_back(std::move(r));
    }
    return out;
  }

 private:
  static std::string_view trim(std::string_view t) {
    while (!t.empty() && (t.back() == ' ' || t.back() == '\r' || t.back() == '\t'))
      t.remove_suffix(1);
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    return t;
  }

  // Whether nothing but blanks follows: found once, so that many blank
  // lines cost no more than one look each.
  bool only_blank_left() const { return pos_ >= content_end_; }

  std::string_view peek() const {
    const std::size_t end = std::min(s_.find('\n', pos_), s_.size());
    std::string_view l = s_.substr(pos_, end - pos_);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    return l;
  }

  // The next line, or a fault at the end of the text.
  std::string_view next(const char* what) {
    if (pos_ >= s_.size())
      throw Fault{line_ + 1, std::string("the file ends where ") + what + " belongs"};
    const std::string_view l = peek();
    pos_ = std::min(s_.find('\n', pos_), s_.size());
    if (pos_ < s_.size()) ++pos_;
    ++line_;
    return l;
  }

  bool at_record_end() const { return pos_ >= s_.size(); }

  // Past the record's "$$$$" (or to the end), reading its data items.
  void skip_to_record_end(MolRecord& r) {
    bool want = false;
    while (!at_record_end()) {
      const std::string_view l = next("");
      if (trim(l) == "$$$$") return;
      if (!id_field_.empty() && l.size() > 1 && l[0] == '>') {
        const std::size_t open = l.find('<');
        const std::size_t close = l.find('>', open == std::string_view::npos ? 1 : open);
        want = open != std::string_view::npos && close != std::string_view::npos &&
               l.substr(open + 1, close - open - 1) == id_field_;
        continue;
      }
      if (want) {
        r.id = std::string(trim(l));
        want = false;
      }
    }
  }

  [[noreturn]] void fail(std::string reason) const { throw Fault{line_, std::move(reason)}; }

  // A whole number in columns [from, from + width) of a V2000 line; blank is 0.
  long field(std::string_view l, std::size_t from, std::size_t width, const char* what) const {
    if (from >= l.size()) return 0;
    std::string_view f = trim(l.substr(from, width));
    if (f.empty()) return 0;
    bool minus = false;
    if (f[0] == '-' || f[0] == '+') {
      minus = f[0] == '-';
      f.remove_prefix(1);
    }
    if (f.empty() || f.size() > 9)
      fail(std::string(what) + " is not a number: \"" + std::string(trim(l.substr(from, width))) +
           "\"");
    long v = 0;
    for (const char c : f) {
      if (!text::is_digit(c))
        fail(std::string(what) + " is not a number: \"" + std::string(trim(l.substr(from, width))) +
             "\"");
      v = v * 10 + (c - '0');
    }
    return minus ? -v : v;
  }

  Atom atom_of(std::string_view symbol) const {
    const std::optional<std::size_t> key = detail::key_of(symbol);
    if (!key || !detail::symbol_table().of(table_).has[*key]) {
      if (symbol == "D" || symbol == "T") {
        Atom a;
        a.symbol = "H";
        a.number = 1;
        a.mass = symbol == "D" ? 2 : 3;
        return a;
      }
      if (key && detail::symbol_table().known[*key]) {
        fail("\"" + std::string(symbol) + "\" is not in the " + table_name(table_) +
             " table of atomic weights");
      }
      fail("an atom \"" + std::string(symbol) +
           "\", which is no element (a query or an alias has no formula)");
    }
    const std::optional<ElementInfo> e = element_of(symbol);
    Atom a;
    a.symbol = e->symbol;
    a.number = e->number;
    return a;
  }

  void bond(std::vector<Atom>& atoms, long a, long b, long type) const {
    if (a < 1 || b < 1 || static_cast<std::size_t>(a) > atoms.size() ||
        static_cast<std::size_t>(b) > atoms.size()) {
      fail("a bond to atom " +
           std::to_string(a < 1 || static_cast<std::size_t>(a) > atoms.size() ? a : b) +
           ", which the atom block does not have");
    }
    if (a == b) fail("a bond of an atom to itself");
    std::uint64_t halves = 0;
    switch (type) {
      case 1:
        halves = 2;
        break;
      case 2:
        halves = 4;
        break;
      case 3:
        halves = 6;
        break;
      case 4:
        halves = 3;
        break;
      case 9:
        halves = 0;
        break;  // coordination (V3000): no share of the valence
      case 10:
        halves = 0;
        break;  // hydrogen bond
      default:
        fail("a bond of type " + std::to_string(type) + ", a query, which has no formula");
    }
    atoms[static_cast<std::size_t>(a - 1)].bond_halves += halves;
    atoms[static_cast<std::size_t>(b - 1)].bond_halves += halves;
  }

  Species record(MolRecord& r) {
    r.id = std::string(trim(next("the title line")));
    next("the program line");
    next("the comment line");
    const std::string_view counts = next("the counts line");
    std::vector<Atom> atoms;
    if (counts.find("V3000") != std::string_view::npos) {
      v3000(atoms);
    } else {
      v2000(counts, atoms);
    }
    return species_of(atoms);
  }

  void v2000(std::string_view counts, std::vector<Atom>& atoms) {
    const long n_atoms = field(counts, 0, 3, "the number of atoms");
    const long n_bonds = field(counts, 3, 3, "the number of bonds");
    if (n_atoms < 0 || n_bonds < 0) fail("a negative count of atoms or bonds");
    // At most a line each: the counts cannot ask for more than the text holds.
    if (static_cast<std::size_t>(n_atoms + n_bonds) > s_.size() - pos_)
      fail("more atoms and bonds than the file has lines");
    atoms.reserve(static_cast<std::size_t>(n_atoms));
    for (long k = 0; k < n_atoms; ++k) {
      const std::string_view l = next("an atom line");
      if (l.size() < 34) fail("an atom line shorter than its symbol's columns");
      Atom a = atom_of(trim(l.substr(31, 3)));
      a.mass_difference = static_cast<int>(field(l, 34, 2, "the mass difference"));
      const long code = field(l, 36, 3, "the charge code");
      static constexpr int kCharges[] = {0, 3, 2, 1, 0, -1, -2, -3};
      if (code < 0 || code > 7) fail("a charge code of " + std::to_string(code));
      a.charge = kCharges[code];
      if (code == 4) a.radical = 1;
      const long valence = field(l, 48, 3, "the valence");
      if (valence < 0 || valence > 15) fail("a valence of " + std::to_string(valence));
      if (valence != 0) a.valence = valence == 15 ? 0 : static_cast<int>(valence);
      atoms.push_back(a);
    }
    for (long k = 0; k < n_bonds; ++k) {
      const std::string_view l = next("a bond line");
      bond(atoms, field(l, 0, 3, "the first atom"), field(l, 3, 3, "the second atom"),
           field(l, 6, 3, "the bond type"));
    }
    bool charges = false, isotopes = false;
    for (;;) {
      const std::string_view l = next("M  END");
      if (l.compare(0, 6, "M  END") == 0) break;
      const bool chg = l.compare(0, 6, "M  CHG") == 0, iso = l.compare(0, 6, "M  ISO") == 0,
                 rad = l.compare(0, 6, "M  RAD") == 0;
      if (!chg && !iso && !rad) continue;
      // The first of these lines replaces what the atom block says.
      if (chg && !charges) {
        for (Atom& a : atoms) {
          a.charge = 0;
          a.radical = 0;
        }
        charges = true;
      }
      if (iso && !isotopes) {
        for (Atom& a : atoms) a.mass_difference = 0;
        isotopes = true;
      }
      const long n = field(l, 6, 3, "the number of entries");
      if (n < 1 || n > 8) fail("a property line of " + std::to_string(n) + " entries, not 1 to 8");
      for (long k = 0; k < n; ++k) {
        const long index = field(l, 9 + 8 * static_cast<std::size_t>(k), 4, "an atom number");
        const long value = field(l, 13 + 8 * static_cast<std::size_t>(k), 4, "a value");
        if (index < 1 || static_cast<std::size_t>(index) > atoms.size())
          fail("a property of atom " + std::to_string(index) +
               ", which the atom block does not have");
        Atom& a = atoms[static_cast<std::size_t>(index - 1)];
        if (chg) {
          if (value < -15 || value > 15) fail("a charge of " + std::to_string(value));
          a.charge = static_cast<int>(value);
        } else if (iso) {
          if (value < 1 || value > 999) fail("a mass number of " + std::to_string(value));
          a.mass = static_cast<int>(value);
        } else {
          if (value < 0 || value > 3) fail("a radical of " + std::to_string(value));
          a.radical = value == 2 ? 1 : value == 0 ? 0 : 2;
        }
      }
    }
    // The atom block's mass differences, from the mass of the most abundant
    // isotope rounded, where no M  ISO replaced them.
    for (Atom& a : atoms) {
      if (a.mass == 0 && a.mass_difference != 0) {
        const std::optional<Isotope> main = most_abundant_isotope(a.symbol);
        if (!main)
          fail("a mass difference for " + std::string(a.symbol) +
               ", which has no natural isotopes");
        a.mass = main->mass_number + a.mass_difference;
      }
    }
  }

  // A V3000 line's content after "M  V30 ", continued lines joined.
  std::string v30(const char* what) {
    std::string out;
    for (;;) {
      const std::string_view l = next(what);
      if (l.compare(0, 7, "M  V30 ") != 0)
        fail(std::string("a line where ") + what + " belongs, not M  V30");
      std::string_view body = trim(l.substr(7));
      if (!body.empty() && body.back() == '-') {
        body.remove_suffix(1);
        out += body;
        continue;
      }
      out += body;
      return out;
    }
  }

  static std::vector<std::string_view> words(std::string_view t) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < t.size()) {
      while (i < t.size() && t[i] == ' ') ++i;
      const std::size_t j = std::min(t.find(' ', i), t.size());
      if (j > i) out.push_back(t.substr(i, j - i));
      i = j;
    }
    return out;
  }

  long number_of(std::string_view w, const char* what) const { return field(w, 0, w.size(), what); }

  void v3000(std::vector<Atom>& atoms) {
    if (v30("BEGIN CTAB") != "BEGIN CTAB") fail("no BEGIN CTAB");
    const std::string counts = v30("COUNTS");
    const std::vector<std::string_view> c = words(counts);
    if (c.size() < 3 || c[0] != "COUNTS") fail("no COUNTS line");
    const long n_atoms = number_of(c[1], "the number of atoms");
    const long n_bonds = number_of(c[2], "the number of bonds");
    if (n_atoms < 0 || n_bonds < 0 ||
        static_cast<std::size_t>(n_atoms + n_bonds) > s_.size() - pos_) {
      fail("more atoms and bonds than the file has lines");
    }
    if (v30("BEGIN ATOM") != "BEGIN ATOM") fail("no BEGIN ATOM");
    for (long k = 0; k < n_atoms; ++k) {
      const std::string l = v30("an atom line");
      const std::vector<std::string_view> w = words(l);
      if (w.size() < 6) fail("an atom line of fewer than 6 fields");
      if (number_of(w[0], "the atom's index") != k + 1)
        fail("atoms out of order: atom " + std::string(w[0]) + " where " + std::to_string(k + 1) +
             " belongs");
      Atom a = atom_of(w[1]);
      for (std::size_t f = 6; f < w.size(); ++f) {
        const std::size_t eq = w[f].find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = w[f].substr(0, eq), value = w[f].substr(eq + 1);
        if (key == "CHG") a.charge = static_cast<int>(number_of(value, "the charge"));
        if (key == "MASS") a.mass = static_cast<int>(number_of(value, "the mass"));
        if (key == "RAD") {
          const long r = number_of(value, "the radical");
          a.radical = r == 2 ? 1 : r == 0 ? 0 : 2;
        }
        if (key == "VAL") {
          const long v = number_of(value, "the valence");
          a.valence = v == -1 ? 0 : static_cast<int>(v);
        }
      }
      if (a.charge < -15 || a.charge > 15) fail("a charge of " + std::to_string(a.charge));
      if (a.mass < 0 || a.mass > 999) fail("a mass number of " + std::to_string(a.mass));
      if (a.valence > 14) fail("a valence of " + std::to_string(a.valence));
      atoms.push_back(a);
    }
    if (v30("END ATOM") != "END ATOM") fail("no END ATOM");
    if (n_bonds > 0) {
      if (v30("BEGIN BOND") != "BEGIN BOND") fail("no BEGIN BOND");
      for (long k = 0; k < n_bonds; ++k) {
        const std::string l = v30("a bond line");
        const std::vector<std::string_view> w = words(l);
        if (w.size() < 4) fail("a bond line of fewer than 4 fields");
        bond(atoms, number_of(w[2], "the first atom"), number_of(w[3], "the second atom"),
             number_of(w[1], "the bond type"));
      }
      if (v30("END BOND") != "END BOND") fail("no END BOND");
    }
    // The rest of the table (collections, groups) changes no atom.
    for (;;) {
      const std::string_view l = next("M  END");
      if (l.compare(0, 6, "M  END") == 0) return;
    }
  }

  Species species_of(const std::vector<Atom>& atoms) const {
    Species out;
    for (const Atom& a : atoms) {
      if (a.mass != 0) {
        if (!detail::isotope_row(a.number, a.mass)) {
          fail("no isotope " + std::to_string(a.mass) + std::string(a.symbol) +
               " in the table of isotopes (data/isotopes.tsv)");
        }
        out.counts["[" + std::to_string(a.mass) + std::string(a.symbol) + "]"] += 1;
      } else {
        out.counts[std::string(a.symbol)] += 1;
      }
      if (const std::uint64_t h = implicit_hydrogens(a)) out.counts["H"] += h;
      out.charge += a.charge;
    }
    if (out.counts.empty()) fail("a molecule of no atoms");
    return out;
  }

  std::string_view s_;
  WeightTable table_;
  std::string_view id_field_;
  std::size_t pos_ = 0;
  std::size_t line_ = 0;         // lines read
  std::size_t content_end_ = 0;  // past the last character that is not blank
};

}  // namespace

std::vector<MolRecord> read_sdf(std::string_view text, WeightTable weights,
                                std::string_view id_field) {
  return Reader(text, weights, id_field).read();
}

}  // namespace stoich
