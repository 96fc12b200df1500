// The InChI reader: the formula layer and the layers that change the
// formula (charge, protons, isotopes). One pass, left to right; no
// recursion.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <stoichiometry/error.h>
#include <stoichiometry/inchi.h>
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

using Count = std::uint64_t;

struct Element {
  std::string_view symbol;
  Count count;
};

// One part of the formula layer, `copies` times.
struct Part {
  std::vector<Element> elements;  // in the order written
  Count copies = 1;
  std::size_t at = 0;  // where it is written
};

class InchiReader {
 public:
  InchiReader(std::string_view text, WeightTable table) : s_(text), table_(table) {}

  Species read() {
    if (s_.empty()) detail::refuse(errc::syntax, "an empty InChI");
    for (std::size_t k = 0; k < s_.size(); ++k) {
      if (static_cast<unsigned char>(s_[k]) >= 0x80 || s_[k] == ' ' || s_[k] == '\t') {
        fail(k, text::shown_at(s_, k) + ", which no InChI holds");
      }
    }
    constexpr std::string_view kPrefix = "InChI=1";
    if (s_.compare(0, kPrefix.size(), kPrefix) != 0) {
      fail(0, "an InChI begins with InChI=1S/ (or InChI=1/)");
    }
    i_ = kPrefix.size();
    if (i_ < s_.size() && s_[i_] == 'S') ++i_;
    if (i_ >= s_.size() || s_[i_] != '/') fail(i_, "a '/' after the InChI version");
    ++i_;
    if (i_ < s_.size() && !is_lower(s_[i_])) formula_layer();
    while (i_ < s_.size()) {
      if (s_[i_] != '/')
        fail(i_, text::shown_at(s_, i_) + " where a '/' and the next layer belong");
      ++i_;
      if (i_ >= s_.size()) fail(i_ - 1, "a '/' with no layer after it");
      const char layer = s_[i_];
      if (layer == 'f' || layer == 'r') break;
      ++i_;
      if (layer == 'q') {
        charge_layer();
      } else if (layer == 'p') {
        proton_layer();
      } else if (layer == 'i') {
        isotope_layer();
      } else if (is_lower(layer)) {
        skip_layer();
      } else {
        fail(i_ - 1, text::shown_at(s_, i_ - 1) + " where a layer's letter belongs");
      }
    }
    return species();
  }

 private:
  [[noreturn]] void fail(std::size_t at, std::string reason, errc code = errc::syntax,
                         std::vector<std::string> names = {}) const {
    detail::refuse(code, std::move(reason), at, std::move(names));
  }

  Count add(Count a, Count b, std::size_t at) const {
    Count r = 0;
    if (__builtin_add_overflow(a, b, &r)) fail(at, "a count beyond 2^64 - 1", errc::overflow);
    return r;
  }
  Count multiply(Count a, Count b, std::size_t at) const {
    Count r = 0;
    if (__builtin_mul_overflow(a, b, &r)) fail(at, "a count beyond 2^64 - 1", errc::overflow);
    return r;
  }

  bool at(char c) const { return i_ < s_.size() && s_[i_] == c; }
  bool digit_here() const { return i_ < s_.size() && is_digit(s_[i_]); }

  // Digits at i_, at least one; `what` names them in a refusal.
  Count number(const char* what) {
    if (!digit_here()) {
      fail(i_, i_ < s_.size() ? text::shown_at(s_, i_) + " where " + what + " belongs"
                              : std::string("the end where ") + what + " belongs");
    }
    const std::size_t start = i_;
    Count value = 0;
    while (digit_here()) {
      if (__builtin_mul_overflow(value, Count{10}, &value) ||
          __builtin_add_overflow(value, static_cast<Count>(s_[i_] - '0'), &value)) {
        fail(start, std::string(what) + " beyond 2^64 - 1");
      }
      ++i_;
    }
    return value;
  }

  bool layer_ends() const { return i_ >= s_.size() || s_[i_] == '/'; }

  void formula_layer() {
    for (;;) {
      Part part;
      const std::size_t part_at = i_;
      if (digit_here()) {
        part.copies = number("a count");
        if (part.copies == 0) fail(part_at, "a count of 0");
      }
      while (i_ < s_.size() && is_upper(s_[i_])) {
        const std::size_t start = i_;
        std::size_t n = 1;
        if (i_ + 1 < s_.size() && is_lower(s_[i_ + 1])) n = 2;
        const std::string_view symbol = s_.substr(i_, n);
        const std::optional<std::size_t> key = detail::key_of(symbol);
        if (!key || !detail::symbol_table().of(table_).has[*key]) {
          detail::refuse_symbol(symbol, table_, start);
        }
        i_ += n;
        Count count = 1;
        if (digit_here()) {
          const std::size_t count_at = i_;
          count = number("a count");
          if (count == 0) fail(count_at, "a count of 0");
        }
        for (const Element& e : part.elements) {
          if (e.symbol == symbol) fail(start, "an element written twice in one part");
        }
        part.elements.push_back(Element{symbol, count});
      }
      if (part.elements.empty()) {
        fail(i_, i_ < s_.size() ? text::shown_at(s_, i_) + " where a formula belongs"
                                : std::string("the end where a formula belongs"));
      }
      starts_.push_back(parts_count_);
      parts_count_ = add(parts_count_, part.copies, part_at);
      part.at = part_at;
      parts_.push_back(std::move(part));
      if (layer_ends()) return;
      if (!at('.')) fail(i_, text::shown_at(s_, i_) + " where a '.' or the next layer belongs");
      ++i_;
    }
  }

  void skip_layer() {
    while (!layer_ends()) ++i_;
  }

  // "N*" before a part's entry: how many parts it stands for.
  Count repeat() {
    if (!digit_here()) return 1;
    const std::size_t start = i_;
    std::size_t j = i_;
    while (j < s_.size() && is_digit(s_[j])) ++j;
    if (j >= s_.size() || s_[j] != '*') return 1;
    const Count n = number("a count");
    ++i_;  // the '*'
    if (n == 0) fail(start, "a count of 0");
    return n;
  }

  // A signed number: '+' or '-' and digits.
  std::int64_t signed_number() {
    if (!at('+') && !at('-')) {
      fail(i_, i_ < s_.size() ? text::shown_at(s_, i_) + " where a '+' or '-' belongs"
                              : std::string("the end where a '+' or '-' belongs"));
    }
    const bool minus = s_[i_] == '-';
    const std::size_t start = i_;
    ++i_;
    const Count n = number("a number");
    if (n > 1000000) fail(start, "a charge or shift beyond 1000000");
    return minus ? -static_cast<std::int64_t>(n) : static_cast<std::int64_t>(n);
  }

  void charge_layer() {
    Count part = 0;
    for (;;) {
      const std::size_t start = i_;
      const Count copies = repeat();
      if (!layer_ends() && !at(';')) {
        const std::int64_t q = signed_number();
        // |q| x copies within the int64 range: both are bounded.
        if (copies > 1000000) fail(start, "a count beyond 1000000 parts");
        charge_ += q * static_cast<std::int64_t>(copies);
        if (charge_ > 1000000000000LL || charge_ < -1000000000000LL) {
          fail(start, "a charge beyond 10^12", errc::overflow);
        }
      }
      part = add(part, copies, start);
      if (part > parts_count_ && parts_count_ != 0) fail(start, "more charges than parts");
      if (layer_ends()) return;
      if (!at(';')) fail(i_, text::shown_at(s_, i_) + " where a ';' or the next layer belongs");
      ++i_;
    }
  }

  void proton_layer() {
    const std::size_t start = i_;
    const std::int64_t p = signed_number();
    if (!layer_ends()) fail(i_, text::shown_at(s_, i_) + " where the next layer belongs");
    protons_ += p;
    protons_at_ = start;
    charge_ += p;
  }

  // The part of the formula whose copies hold the `copies` parts from
  // `index` on (counted from 0 among every part's copies).
  std::size_t part_of(Count index, Count copies, std::size_t at) const {
    // starts_ rises: the first part that starts beyond index, less one.
    std::size_t low = 0, high = starts_.size();
    while (low < high) {
      const std::size_t mid = low + (high - low) / 2;
      if (starts_[mid] <= index) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    if (low == 0 || index >= parts_count_) {
      fail(at, "an isotopic entry for a part the formula does not have");
    }
    const std::size_t j = low - 1;
    if (copies > parts_[j].copies - (index - starts_[j])) {
      fail(at, "an isotopic entry for parts of different formulas");
    }
    return j;
  }

  // The element of atom `n` (from 1) of `part`: the atoms other than
  // hydrogen, in the order the formula writes them.
  std::string_view atom_of(const Part& part, Count n, std::size_t at) const {
    Count k = n;
    for (const Element& e : part.elements) {
      if (e.symbol == "H") continue;
      if (k <= e.count) return e.symbol;
      k -= e.count;
    }
    fail(at, "no atom " + std::to_string(n) + " in its part of the formula");
  }

  // D or T with an optional count, into the labels: taken from the part's hydrogens.
  void hydrogen_isotopes() {
    while (at('D') || at('T')) {
      const std::size_t start = i_;
      const std::string label = s_[i_] == 'D' ? "[2H]" : "[3H]";
      ++i_;
      Count n = 1;
      if (digit_here()) {
        const std::size_t count_at = i_;
        n = number("a count");
        if (n == 0) fail(count_at, "a count of 0");
      }
      labelled_hydrogens_.push_back({label, n, start});
    }
  }

  void isotope_layer() {
    Count part = 0;
    for (;;) {
      const std::size_t start = i_;
      const Count copies = repeat();
      while (!layer_ends() && !at(';')) {
        const std::size_t entry = i_;
        const Count n = number("an atom number");
        if (!at('+') && !at('-') && !at('D') && !at('T')) {
          fail(i_, i_ < s_.size() ? text::shown_at(s_, i_) + " where a mass shift, D or T belongs"
                                  : std::string("the end where a mass shift, D or T belongs"));
        }
        const std::size_t j = part_of(part, copies, entry);
        if (at('+') || at('-')) {
          const std::int64_t shift = signed_number();
          heavy_.push_back({j, copies, n, shift, entry});
        }
        if (at('D') || at('T')) {
          const std::size_t before = labelled_hydrogens_.size();
          hydrogen_isotopes();
          // The hydrogens of every copy.
          for (std::size_t k = before; k < labelled_hydrogens_.size(); ++k) {
            labelled_hydrogens_[k].count = multiply(labelled_hydrogens_[k].count, copies, entry);
          }
        }
        if (layer_ends() || at(';')) break;
        if (!at(',')) fail(i_, text::shown_at(s_, i_) + " where a ',' or ';' belongs");
        ++i_;
      }
      part = add(part, copies, start);
      if (layer_ends()) break;
      ++i_;  // ';'
    }
    // Its sublayers: exchangeable D and T (/h); stereo ones are skipped.
    while (i_ + 1 < s_.size() && s_[i_] == '/' &&
           (s_[i_ + 1] == 'h' || s_[i_ + 1] == 'b' || s_[i_ + 1] == 't' || s_[i_ + 1] == 'm' ||
            s_[i_ + 1] == 's')) {
      const char sub = s_[i_ + 1];
      i_ += 2;
      if (sub != 'h') {
        skip_layer();
        continue;
      }
      while (!layer_ends()) {
        if (at(';') || at(',')) {
          ++i_;
          continue;
        }
        if (!at('D') && !at('T')) {
          fail(i_, text::shown_at(s_, i_) + " where D or T belongs");
        }
        hydrogen_isotopes();
      }
    }
  }

  Species species() const {
    Species out;
    out.charge = charge_;
    // The natural atoms of every part's copies.
    for (const Part& p : parts_) {
      for (const Element& e : p.elements) {
        Count& total = out.counts[std::string(e.symbol)];
        total = add(total, multiply(e.count, p.copies, p.at), p.at);
      }
    }
    const auto take = [&](const std::string& symbol, Count n, std::size_t at, const char* what) {
      const auto it = out.counts.find(symbol);
      if (it == out.counts.end() || it->second < n) fail(at, std::string(what));
      it->second -= n;
      if (it->second == 0) out.counts.erase(it);
    };
    // Protons given or taken.
    if (protons_ > 0) {
      Count& h = out.counts["H"];
      h = add(h, static_cast<Count>(protons_), protons_at_);
    } else if (protons_ < 0) {
      take("H", static_cast<Count>(-protons_), protons_at_,
           "more protons taken than there are hydrogens");
    }
    for (const Heavy& h : heavy_) {
      const Part& p = parts_[h.part];
      const std::string_view symbol = atom_of(p, h.atom, h.at);
      const std::optional<AtomicWeight> w = standard_weight(symbol);
      const std::optional<ElementInfo> e = element_of(symbol);
      const std::int64_t base = static_cast<std::int64_t>(std::floor(w->value + 0.5));
      const std::int64_t mass_number = base + h.shift;
      if (mass_number < 1 || mass_number > 999 ||
          !detail::isotope_row(e->number, static_cast<int>(mass_number))) {
        const std::string label =
            "[" + (mass_number >= 1 ? std::to_string(mass_number) : std::string("?")) +
            std::string(symbol) + "]";
        fail(h.at, "no isotope " + label + " in the table of isotopes (data/isotopes.tsv)",
             errc::unknown_element, {label});
      }
      take(std::string(symbol), h.copies, h.at,
           "more labelled atoms of an element than the formula has");
      Count& c = out.counts["[" + std::to_string(mass_number) + std::string(symbol) + "]"];
      c = add(c, h.copies, h.at);
    }
    for (const Hydrogens& h : labelled_hydrogens_) {
      take("H", h.count, h.at, "more D and T than there are hydrogens");
      Count& c = out.counts[h.label];
      c = add(c, h.count, h.at);
    }
    return out;
  }

  struct Heavy {
    std::size_t part;  // of parts_
    Count copies;      // how many of its copies
    Count atom;        // from 1
    std::int64_t shift;
    std::size_t at;
  };
  struct Hydrogens {
    std::string label;
    Count count;
    std::size_t at;
  };

  std::string_view s_;
  WeightTable table_;
  std::size_t i_ = 0;
  std::vector<Part> parts_;
  std::vector<Count> starts_;  // each part's first copy among all copies
  Count parts_count_ = 0;
  std::int64_t charge_ = 0;
  std::int64_t protons_ = 0;
  std::size_t protons_at_ = 0;
  std::vector<Heavy> heavy_;
  std::vector<Hydrogens> labelled_hydrogens_;
};

}  // namespace

Species read_inchi(std::string_view text, WeightTable weights) {
  return InchiReader(text, weights).read();
}

}  // namespace stoich
