// The formula reader, the Hill writer, molar masses and mass compositions.
// Nothing here writes anything.
#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <stoichiometry/element.h>
#include <stoichiometry/error.h>
#include <stoichiometry/formula.h>
#include <stoichiometry/weights.h>

#include "atoms.h"
#include "hill.h"
#include "notation_in.h"
#include "refuse.h"
#include "symbols.h"
#include "text.h"

namespace stoich {

namespace {

using detail::refuse;
using text::is_digit;
using text::is_lower;
using text::is_upper;
using text::shown;
using text::shown_at;

using Count = std::uint64_t;

constexpr Count kMaxCount = std::numeric_limits<Count>::max();

// One element of a formula and its count.
struct Term {
  const char* symbol;  // one or two letters, not NUL-terminated
  std::size_t length;
  Count count;
};

// The two kinds of element lists the sums below take: the reader's terms
// and a Species' counts.
std::string_view symbol_of(const Term& t) { return {t.symbol, t.length}; }
Count count_of(const Term& t) { return t.count; }
std::string_view symbol_of(const std::pair<const std::string, Count>& e) { return e.first; }
Count count_of(const std::pair<const std::string, Count>& e) { return e.second; }

using detail::kSymbolKeys;
using detail::symbol_key;

// The molar mass of the atoms of elements given in byte-wise order, with the
// weights of `table`: the sum of count x atomic weight from the first element
// on, each product and each sum rounded on its own. `each(element, mass)`
// sees every product.
template <class It, class Each>
double atoms_mass(It first, It last, WeightTable table, Each each) {
  double total = 0.0;
  for (; first != last; ++first) {
    const double mass =
        static_cast<double>(count_of(*first)) * detail::weight_or_refuse(symbol_of(*first), table);
    each(*first, mass);
    total = total + mass;
  }
  return total;
}

// The standard uncertainty of the atoms' molar mass (see
// molar_mass_uncertainty), over elements given in byte-wise order; with
// `weighed`, their molar mass has been taken already, refusing what the
// table lacks.
template <class It>
std::optional<double> uncertainty_of(It first, It last, WeightTable table, bool weighed = false) {
  const detail::SymbolTable& symbols = detail::symbol_table();
  // The original table states no uncertainties.
  bool known = table == WeightTable::standard;
  double squares = 0.0;
  for (; first != last; ++first) {
    // A symbol the table lacks is refused as the molar mass refuses it.
    if (!weighed) detail::weight_or_refuse(symbol_of(*first), table);
    // A labelled atom's isotope mass is known far beyond these decimals.
    const std::optional<std::size_t> label_or_key = detail::key_of(symbol_of(*first));
    if (!label_or_key) continue;
    const std::size_t key = *label_or_key;
    known = known && !symbols.mass_number[key];
    const double u = static_cast<double>(count_of(*first)) * symbols.uncertainty[key];
    squares = squares + u * u;
  }
  if (!known) return std::nullopt;
  return std::sqrt(squares);
}

// Rows with labels among them in Hill order, out of line as labelled_text.
[[gnu::noinline]] void put_labelled_rows_in_hill_order(std::vector<ElementShare>& rows) {
  detail::put_in_labelled_hill_order(
      rows, [](const ElementShare& r) -> std::string_view { return r.symbol; });
}

// The mass composition of elements given in byte-wise order, in Hill order;
// `total` is set to the atoms' molar mass, the sum the percentages are of.
template <class It>
std::vector<ElementShare> shares_of(It first, It last, WeightTable table, double& total) {
  std::vector<ElementShare> rows;
  rows.reserve(static_cast<std::size_t>(std::distance(first, last)));
  total = atoms_mass(first, last, table, [&](const auto& element, double mass) {
    rows.push_back(ElementShare{std::string(symbol_of(element)), count_of(element), mass, 0.0});
  });
  for (ElementShare& row : rows) row.percent = 100.0 * row.mass / total;
  if (!rows.empty() && detail::is_label(rows.back().symbol)) {
    put_labelled_rows_in_hill_order(rows);
  } else {
    detail::put_in_hill_order(rows,
                              [](const ElementShare& r) -> std::string_view { return r.symbol; });
  }
  return rows;
}

// formula_text of terms with labels among them, out of line, so that the
// common case stays small.
[[gnu::noinline]] std::string labelled_text(const Term* first, const Term* last, Count divisor) {
  std::string out;
  const auto symbol = [&](std::size_t k) { return symbol_of(first[k]); };
  for (const std::size_t k :
       detail::labelled_hill_order(static_cast<std::size_t>(last - first), symbol)) {
    detail::append_element(out, symbol(k), first[k].count / divisor);
  }
  return out;
}

// The formula of `terms`, given in byte-wise order with every count at least
// 1, in Hill order; with `reduce`, the counts divided by their greatest
// common divisor.
std::string formula_text(const Term* first, const Term* last, bool reduce) {
  Count divisor = 1;
  if (reduce) {
    divisor = 0;
    for (const Term* t = first; t != last; ++t) divisor = std::gcd(divisor, t->count);
  }
  const std::size_t n = static_cast<std::size_t>(last - first);
  if (n > 0 && detail::is_label(symbol_of(last[-1]))) return labelled_text(first, last, divisor);
  std::string out;
  detail::in_hill_order(
      n, [&](std::size_t k) { return symbol_of(first[k]); },
      [&](std::size_t k) {
        detail::append_element(out, symbol_of(first[k]), first[k].count / divisor);
      });
  return out;
}

// The charge as the Hill formula writes it: ^2-, ^-, ^+.
void append_charge(std::int64_t charge, std::string& out) {
  if (charge == 0) return;
  out += '^';
  const std::uint64_t magnitude =
      charge < 0 ? 0 - static_cast<std::uint64_t>(charge) : static_cast<std::uint64_t>(charge);
  if (magnitude != 1) out += std::to_string(magnitude);
  out += charge < 0 ? '-' : '+';
}

// The species as hill_formula writes it; reduced, without the charge.
std::string species_text(const Term* first, const Term* last, std::int64_t charge, bool reduce) {
  // The electron is the one species without atoms.
  std::string out = first == last ? "e" : formula_text(first, last, reduce);
  if (!reduce) append_charge(charge, out);
  return out;
}

// Reads a formula in linear time with no recursion, so that neither length
// nor depth of nesting can exhaust the stack or the time. The first pass
// checks the text, adds up the elements outside any group, and notes the count
// after each group's closing bracket. Only when there are groups does a second
// pass follow: entering a group it knows the multiplier in force inside it,
// and it adds each element in a group times that multiplier.
class FormulaReader {
 public:
  // The routines of element.h read as they always have: with the original
  // table, its plain message for a symbol it lacks, and a '.' between digits
  // taken as a dot; the others refuse what reads as a decimal count.
  enum class Rules { library, root };

  // `places` turns a byte of `text` into the character of the text as
  // written, for the positions that reasons name.
  FormulaReader(std::string_view text, bool charges, WeightTable table,
                Rules rules = Rules::library, detail::Places places = {})
      : s_(text),
        charges_(charges),
        table_(table),
        rules_(rules),
        places_(places),
        has_(detail::symbol_table().of(table).has) {}

  // Reads the whole text; afterwards the terms and charge() hold the result.
  void read() {
    if (s_.empty()) refuse(errc::syntax, "the formula is empty");
    if (charges_ && s_[0] == 'e') {
      read_electron();
      return;
    }
    check();
    if (!group_counts_.empty()) add_up_groups();
    // Byte-wise order of the keys: symbols by their key, labels (which
    // begin with '[', after every capital) by their text.
    std::sort(terms_.data(), terms_.data() + term_count_, [](const Term& a, const Term& b) {
      return symbol_key(a.symbol, a.length) < symbol_key(b.symbol, b.length);
    });
    if (labels_.empty()) return;
    std::sort(labels_.begin(), labels_.end(), [](const Label& a, const Label& b) {
      return std::string_view(a.term.symbol, a.term.length) <
             std::string_view(b.term.symbol, b.term.length);
    });
    all_.assign(terms_.data(), terms_.data() + term_count_);
    for (const Label& l : labels_) all_.push_back(l.term);
    return;
  }

  // The elements in byte-wise order of their symbols.
  const Term* begin() const { return labels_.empty() ? terms_.data() : all_.data(); }
  const Term* end() const {
    return labels_.empty() ? terms_.data() + term_count_ : all_.data() + all_.size();
  }
  std::int64_t charge() const { return charge_; }

 private:
  // A group opened and not yet closed.
  struct Open {
    char bracket;
    std::size_t pos;
    std::size_t group;
    bool has_content;
  };

  // The part of the formula being read: from the start or the last dot.
  struct Segment {
    Count multiplier = 1;
    bool has_unit = false;                      // an element or a group in it
    std::size_t count_pos = std::string::npos;  // where its leading count stands
  };

  // What the charge at the end must know of the token before it.
  struct LastToken {
    std::size_t elements = 0;                     // element symbols written so far
    std::size_t count_start = std::string::npos;  // the count that it ended in
    bool after_group = false;                     // it closed a group
  };

  // The state of the first pass, apart from what it adds up.
  struct FirstPass {
    std::size_t at = 0;  // the next byte to read
    Segment part;
    std::size_t last_dot = std::string::npos;
    LastToken last;
  };

  // Every element, and every isotope of the table as a label.
  static constexpr std::size_t kMaxElements = 118;

  // Labelled atoms: few in any formula, looked up by key among themselves.
  struct Label {
    std::size_t key;
    Term term;
  };

  // Faults are out of line and marked cold, so that the reading loop stays
  // small and fast.
  [[noreturn, gnu::cold, gnu::noinline]] void fail(std::size_t pos, const std::string& what,
                                                   errc code = errc::syntax) const {
    refuse(code, what, pos);
  }

  [[noreturn, gnu::cold, gnu::noinline]] void fail(std::size_t pos, const char* what) const {
    refuse(errc::syntax, what, pos);
  }

  [[noreturn, gnu::cold, gnu::noinline]] void unknown_symbol(std::size_t i,
                                                             std::size_t length) const {
    detail::refuse_symbol(
        s_.substr(i, length), table_, i,
        rules_ == Rules::root ? detail::Unknown::plain : detail::Unknown::naming_other_table);
  }

  [[noreturn, gnu::cold, gnu::noinline]] void total_too_large(std::size_t at,
                                                              const Term& term) const {
    fail(at, "a total of " + std::string(term.symbol, term.length) + " too large to hold",
         errc::overflow);
  }

  // The position of byte `i` as a message names it, counted from 1.
  std::string position(std::size_t i) const { return std::to_string(places_(i) + 1); }

  // The length of the dot at `i` (".", "*" or the UTF-8 middle dot), or 0.
  std::size_t dot_length(std::size_t i) const {
    if (s_[i] == '.' || s_[i] == '*') return 1;
    if (s_[i] == '\xC2' && i + 1 < s_.size() && s_[i + 1] == '\xB7') return 2;
    return 0;
  }

  std::size_t symbol_length(std::size_t i) const {
    return i + 1 < s_.size() && is_lower(s_[i + 1]) ? 2 : 1;
  }

  // Reads the count at `i`, if any, and moves past it; 1 where there is none.
  [[gnu::always_inline]] Count read_count(std::size_t& i) const {
    if (i >= s_.size() || !is_digit(s_[i])) return 1;
    const std::size_t start = i;
    if (s_[i] == '0') {
      if (i + 2 < s_.size() && s_[i + 1] == '.' && is_digit(s_[i + 2])) {
        // A count of 0 has no other reading.
        if (rules_ == Rules::root) fail(start, "a decimal count: counts are whole numbers");
        decimal_count(i + 1, std::string::npos);
      }
      fail(start, i + 1 < s_.size() && is_digit(s_[i + 1]) ? "a count with a leading zero"
                                                           : "a count of 0");
    }
    Count value = 0;
    for (; i < s_.size() && is_digit(s_[i]); ++i) {
      const auto digit = static_cast<Count>(s_[i] - '0');
      if (value > (kMaxCount - digit) / 10) fail(start, "a count too large to hold");
      value = value * 10 + digit;
    }
    return value;
  }

  // What stands at `i` for atoms: an element's symbol, or atoms of one
  // isotope (a label in brackets, "[13C]", or D or T for 2H and 3H).
  struct Atom {
    std::size_t key;     // labels have keys after the symbols'
    const char* symbol;  // the text of the Species' key
    std::size_t length;  // its length
    std::size_t span;    // the text it takes at `i`
  };

  // The length of a label at `i`, '[' digits, a symbol and ']', or 0 where
  // the text is not of that shape: a '[' that opens a group
  // ("[Fe(CN)6]^4-", "[2H2O]"). The routines of element.h know no labels.
  std::size_t label_span(std::size_t i) const {
    if (rules_ != Rules::library || s_[i] != '[') return 0;
    std::size_t j = i + 1;
    while (j < s_.size() && is_digit(s_[j])) ++j;
    if (j == i + 1 || j >= s_.size() || !is_upper(s_[j])) return 0;
    j += symbol_length(j);
    if (j >= s_.size() || s_[j] != ']') return 0;
    return j + 1 - i;
  }

  // Inline, as every element of every formula comes through here; labels
  // are out of line, being rare. D and T, which no table has, are found
  // where an unknown symbol is (term_of).
  [[gnu::always_inline]] Atom atom_at(std::size_t i) const {
    if (s_[i] == '[') return label_at(i);
    const std::size_t length = symbol_length(i);
    return Atom{symbol_key(&s_[i], length), &s_[i], length, length};
  }

  // The label at `i`, a bracket whose shape label_span has seen: its isotope
  // must be in the table of isotopes.
  [[gnu::noinline]] Atom label_at(std::size_t i) const {
    const std::size_t span = label_span(i);
    std::size_t j = i + 1;
    if (s_[j] == '0') fail(j, "a mass number with a leading zero");
    int mass_number = 0;
    for (; is_digit(s_[j]); ++j) {
      if (mass_number < 100000) mass_number = mass_number * 10 + (s_[j] - '0');
    }
    const std::size_t length = symbol_length(j);
    const std::optional<ElementInfo> e = element_of(s_.substr(j, length));
    if (!e) unknown_symbol(j, length);
    const std::optional<std::size_t> row = detail::isotope_row(e->number, mass_number);
    if (!row) {
      const std::string label(s_.substr(i, span));
      refuse(errc::unknown_element,
             "no isotope " + label + " in the table of isotopes (data/isotopes.tsv)", i, {label});
    }
    return Atom{kSymbolKeys + *row, &s_[i], span, span};
  }

  // The term of `atom` at `i`, registered on its first appearance.
  Term& term_of(const Atom& atom, std::size_t i) {
    if (atom.key >= kSymbolKeys) return label_term(atom);
    if (!seen_[atom.key]) {
      if (!has_[atom.key]) return hydrogen_label_or_unknown(atom, i);
      seen_.set(atom.key);
      slots_[atom.key] = static_cast<std::uint8_t>(term_count_);
      terms_[term_count_++] = Term{atom.symbol, atom.length, 0};
    }
    return terms_[slots_[atom.key]];
  }

  // D and T, [2H] and [3H], or an unknown symbol.
  [[gnu::noinline]] Term& hydrogen_label_or_unknown(const Atom& atom, std::size_t i) {
    if (atom.length == 1 && (s_[i] == 'D' || s_[i] == 'T') && rules_ == Rules::library) {
      const bool d = s_[i] == 'D';
      return label_term(
          Atom{kSymbolKeys + *detail::isotope_row(1, d ? 2 : 3), d ? "[2H]" : "[3H]", 4, 1});
    }
    unknown_symbol(i, atom.length);
  }

  [[gnu::noinline]] Term& label_term(const Atom& atom) {
    for (Label& l : labels_) {
      if (l.key == atom.key) return l.term;
    }
    labels_.push_back(Label{atom.key, Term{atom.symbol, atom.length, 0}});
    return labels_.back().term;
  }

  // Reads the atoms and their count at `i` and moves past them; adds the
  // count times `multiplier` to their total when `tally` is set. Returns
  // where the atoms' text ends, before the count.
  [[gnu::always_inline]] std::size_t read_element(std::size_t& i, Count multiplier, bool tally) {
    const std::size_t at = i;
    const Atom atom = atom_at(i);
    Term& term = term_of(atom, at);
    i += atom.span;
    const std::size_t end = i;
    const Count count = read_count(i);
    Count n;
    if (tally && (__builtin_mul_overflow(count, multiplier, &n) ||
                  __builtin_add_overflow(term.count, n, &term.count))) {
      total_too_large(at, term);
    }
    return end;
  }

  bool is_charge_start(char c) const { return c == '^' || c == '{' || c == '+' || c == '-'; }

  // The electron, the one species that starts with a small letter.
  void read_electron() {
    const std::string_view rest = s_.substr(1);
    if (rest == "-" || rest == "^-" || rest == "{-}") {
      charge_ = -1;
      return;
    }
    fail(0, "a lower-case 'e' that is not the electron, e-");
  }

  // The first pass: checks the whole text and adds up what stands outside
  // any group.
  void check() {
    FirstPass p;
    start_part(p);
    while (p.at < s_.size()) {
      const char c = s_[p.at];
      if (is_upper(c)) {
        element_token(p);
      } else if (c == '[' && label_span(p.at) != 0) {
        element_token(p);
      } else if (c == '(' || c == '[') {
        open_group(p, c);
      } else if (c == ')' || c == ']') {
        close_group(p, c);
      } else if (const std::size_t length = dot_length(p.at); length != 0) {
        dot_token(p, length);
      } else if (charges_ && is_charge_start(c)) {
        charge_token(p);
        break;
      } else {
        refuse_stray(p, c);
      }
    }
    if (!open_.empty()) fail(open_.back().pos, "an unclosed " + shown(open_.back().bracket));
    if (charge_ == 0) part_must_have_unit(p, p.at);
  }

  // A part begins, with its optional leading count: at the start and after
  // each dot.
  void start_part(FirstPass& p) {
    p.part = Segment{};
    p.part.count_pos = p.at < s_.size() && is_digit(s_[p.at]) ? p.at : std::string::npos;
    p.part.multiplier = read_count(p.at);
  }

  // The part that ends at `pos` must hold an element or a group.
  void part_must_have_unit(const FirstPass& p, std::size_t pos) const {
    if (p.part.has_unit) return;
    if (p.part.count_pos != std::string::npos)
      fail(p.part.count_pos, "a count with no formula after it");
    if (p.last_dot != std::string::npos) fail(p.last_dot, "a dot with no part after it");
    fail(pos, "a dot with no part before it");
  }

  // An element or a group was written: its part and its group have content.
  void note_content(FirstPass& p, std::size_t token_end, bool group) {
    p.last.count_start = p.at > token_end ? token_end : std::string::npos;
    p.last.after_group = group;
    p.part.has_unit = true;
    if (!open_.empty()) open_.back().has_content = true;
  }

  [[gnu::always_inline]] void element_token(FirstPass& p) {
    // Counts inside groups wait for the second pass and its multipliers.
    const std::size_t token_end = read_element(p.at, p.part.multiplier, open_.empty());
    ++p.last.elements;
    note_content(p, token_end, false);
  }

  void open_group(FirstPass& p, char bracket) {
    open_.push_back(Open{bracket, p.at, group_counts_.size(), false});
    group_counts_.push_back(1);
    ++p.at;
  }

  void close_group(FirstPass& p, char bracket) {
    if (open_.empty()) fail(p.at, "a " + shown(bracket) + " with no group open");
    const Open group = open_.back();
    if (bracket != (group.bracket == '(' ? ')' : ']')) {
      fail(p.at, "a " + shown(bracket) + " that does not close the " + shown(group.bracket) +
                     " at position " + position(group.pos));
    }
    if (!group.has_content) fail(group.pos, "an empty group");
    open_.pop_back();
    const std::size_t token_end = ++p.at;
    group_counts_[group.group] = read_count(p.at);
    note_content(p, token_end, true);
  }

  void dot_token(FirstPass& p, std::size_t length) {
    if (!open_.empty()) {
      fail(p.at, "a dot inside the " + shown(open_.back().bracket) + " opened at position " +
                     position(open_.back().pos));
    }
    part_must_have_unit(p, p.at);
    if (rules_ == Rules::library && s_[p.at] == '.') refuse_decimal(p.at);
    p.last_dot = p.at;
    p.at += length;
    if (p.at == s_.size()) fail(p.last_dot, "a dot with no part after it");
    start_part(p);
  }

  void charge_token(FirstPass& p) {
    if (!open_.empty()) {
      fail(p.at, "a charge inside the " + shown(open_.back().bracket) + " opened at position " +
                     position(open_.back().pos));
    }
    if (!p.part.has_unit) {
      if (p.part.count_pos != std::string::npos) {
        fail(p.part.count_pos, "a count with no formula after it");
      }
      fail(p.at, "a charge with no formula before it");
    }
    const std::size_t end =
        s_[p.at] == '^' || s_[p.at] == '{' ? read_marked_charge(p.at) : read_bare_sign(p, p.at);
    if (end < s_.size()) fail(end, "an unexpected " + shown_at(s_, end) + " after the charge");
  }

  // A '.' at `dot` after a count and before digits whose part holds at most
  // one element, a symbol with an optional count and nothing else before the
  // next dot, the charge or the end, reads as a decimal count ("C1.5H3",
  // "Fe1.5O"), and is refused. A real adduct's part holds two elements or
  // more, or a group ("CuSO4.5H2O"). The look-ahead covers only the part's
  // first symbol and counts, which are read again after: linear time.
  void refuse_decimal(std::size_t dot) const {
    if (dot == 0 || !is_digit(s_[dot - 1]) || dot + 1 >= s_.size() || !is_digit(s_[dot + 1]))
      return;
    std::size_t j = dot + 1;
    while (j < s_.size() && is_digit(s_[j])) ++j;
    const std::size_t unit = j;
    if (j < s_.size() && is_upper(s_[j])) {
      j += symbol_length(j);
      while (j < s_.size() && is_digit(s_[j])) ++j;
    }
    if (j < s_.size() && dot_length(j) == 0 && !(charges_ && is_charge_start(s_[j]))) return;
    decimal_count(dot, unit < j ? unit : std::string::npos);
  }

  // Refuses the decimal count whose point is at `dot`. Where the part after
  // the point has its element at `unit`, the message also writes the other
  // reading, the text before the point joined with that part, unambiguously.
  [[noreturn, gnu::cold, gnu::noinline]] void decimal_count(std::size_t dot,
                                                            std::size_t unit) const {
    std::size_t first = dot;
    while (first > 0 && is_digit(s_[first - 1])) --first;
    std::size_t last = dot + 1;
    while (last < s_.size() && is_digit(s_[last])) ++last;
    std::string what = "\"" + std::string(s_.substr(first, last - first)) +
                       "\" reads as a decimal count, and counts are whole numbers";
    if (unit != std::string::npos) {
      const std::string b(s_.substr(0, dot));
      const std::string count(s_.substr(dot + 1, unit - dot - 1));
      std::size_t end = unit + symbol_length(unit);
      while (end < s_.size() && is_digit(s_[end])) ++end;
      const std::string part(s_.substr(unit, end - unit));
      what += "; for " + b + " joined with " + count + " " + part + " as in a hydrate, write " + b +
              "\xC2\xB7" + count + part + " or " + b + "*" + count + part;
    }
    fail(dot, what);
  }

  [[noreturn]] void refuse_stray(const FirstPass& p, char c) const {
    if (is_digit(c)) fail(p.at, "a count that follows no element or group");
    if (is_lower(c)) {
      fail(p.at, "a lower-case " + shown(c) + " that does not follow an upper-case letter");
    }
    // find_empirical names the byte, as it always has.
    fail(p.at, "an unexpected " + (rules_ == Rules::root ? shown(c) : shown_at(s_, p.at)));
  }

  // Reads a charge written ^2-, ^-, {2-} or {-} at `i`; returns where it ends.
  std::size_t read_marked_charge(std::size_t i) {
    const char mark = s_[i];
    const std::size_t open = i++;
    Count magnitude = 1;
    if (i < s_.size() && is_digit(s_[i])) {
      if (s_[i] == '0') fail(i, "a charge of 0 or with a leading zero");
      magnitude = 0;
      for (; i < s_.size() && is_digit(s_[i]); ++i) {
        magnitude = magnitude * 10 + static_cast<Count>(s_[i] - '0');
        if (magnitude > 1000000000) fail(open + 1, "a charge too large to hold");
      }
    }
    if (i == s_.size() || (s_[i] != '+' && s_[i] != '-')) {
      fail(i, "a charge with no sign: write it as " +
                  std::string(mark == '^' ? "^2+ or ^-" : "{2+} or {-}"));
    }
    const std::int64_t sign = s_[i] == '+' ? 1 : -1;
    ++i;
    if (i < s_.size() && is_digit(s_[i])) {
      std::size_t end = i;
      while (end < s_.size() && is_digit(s_[end])) ++end;
      fail(i, "the number of a charge comes before its sign: write " + std::string(1, mark) +
                  std::string(s_.substr(i, end - i)) + s_[i - 1] + (mark == '{' ? "}" : ""));
    }
    if (mark == '{') {
      if (i == s_.size() || s_[i] != '}') fail(open, "an unclosed '{'");
      ++i;
    }
    charge_ = sign * static_cast<std::int64_t>(magnitude);
    return i;
  }

  // Reads a bare sign, a charge of one, at `i`; returns where it ends.
  std::size_t read_bare_sign(const FirstPass& p, std::size_t i) {
    const char sign = s_[i];
    if (p.last.count_start != std::string::npos) {
      // A bare sign right after a count: only after a one-digit count of the
      // last of several elements is there one sensible reading.
      const std::size_t digits = i - p.last.count_start;
      if (p.last.after_group || digits > 1 || p.last.elements < 2) {
        fail(p.last.count_start, both_readings(i));
      }
    }
    charge_ = sign == '+' ? 1 : -1;
    return i + 1;
  }

  // The message for a count and a bare sign at `i` that run together: both
  // readings, written unambiguously.
  std::string both_readings(std::size_t i) const {
    const char sign = s_[i];
    const char last = s_[i - 1];
    const std::string before(s_.substr(0, i - 1));
    std::string what =
        "\"" + std::string(s_.substr(0, i + 1)) + "\": a count and a charge run together; write ";
    if (last != '0')
      what += before + "^" + last + sign + " for a charge of " + last + sign + ", or ";
    what += std::string(s_.substr(0, i)) + "^" + sign + " for a charge of 1" + sign;
    return what;
  }

  // The second pass: the elements inside groups, on text that check() has
  // accepted.
  void add_up_groups() {
    std::vector<Count> enclosing;  // the multiplier outside each open group
    std::size_t next_group = 0;
    std::size_t i = 0;
    Count multiplier = read_count(i);
    while (i < s_.size()) {
      const char c = s_[i];
      if (is_upper(c) || (c == '[' && label_span(i) != 0)) {
        read_element(i, multiplier, !enclosing.empty());
      } else if (c == '(' || c == '[') {
        enclosing.push_back(multiplier);
        // A group holds at least one element, whose total would overflow too.
        if (__builtin_mul_overflow(multiplier, group_counts_[next_group++], &multiplier)) {
          fail(i, "a group whose counts are too large to hold", errc::overflow);
        }
        ++i;
      } else if (c == ')' || c == ']') {
        ++i;
        read_count(i);
        multiplier = enclosing.back();
        enclosing.pop_back();
      } else if (const std::size_t length = dot_length(i); length != 0) {
        i += length;
        multiplier = read_count(i);
      } else {
        break;  // the charge, read already
      }
    }
  }

  const std::string_view s_;
  const bool charges_;
  const WeightTable table_;
  const Rules rules_;
  const detail::Places places_;
  const std::bitset<kSymbolKeys>& has_;  // the symbols of the table in use
  std::vector<Open> open_;               // the groups that the first pass has open, innermost last
  // What both passes add up.
  std::vector<Count> group_counts_;              // the count after each group, in order of opening
  std::bitset<kSymbolKeys> seen_;                // the symbols met so far
  std::array<std::uint8_t, kSymbolKeys> slots_;  // symbol key to term number, where seen
  std::array<Term, kMaxElements> terms_;
  std::size_t term_count_ = 0;
  std::vector<Label> labels_;  // the labelled atoms met so far
  std::vector<Term> all_;      // with labels, every term: symbols, then labels
  std::int64_t charge_ = 0;
};

Species species_of(const FormulaReader& reader) {
  Species out;
  for (const Term& t : reader) {
    out.counts.emplace_hint(out.counts.end(), std::string(t.symbol, t.length), t.count);
  }
  out.charge = reader.charge();
  return out;
}

// Everything summarize gives, from a reader that has read.
FormulaSummary summary_of(const FormulaReader& reader, WeightTable weights) {
  FormulaSummary out;
  out.charge = reader.charge();
  // The sums of molar_mass and mass_composition, over the same elements in
  // the same order: the same bits.
  double atoms = 0.0;
  out.elements = shares_of(reader.begin(), reader.end(), weights, atoms);
  out.molar_mass = atoms - static_cast<double>(out.charge) * kElectronMass;
  // The reader has checked the symbols; the original table states no
  // uncertainties.
  if (weights == WeightTable::standard) {
    out.uncertainty = uncertainty_of(reader.begin(), reader.end(), weights, true);
  }
  // The empirical formula is the formula without its charge where the
  // counts share no divisor, as most do: copied rather than written again.
  const Term* const first = reader.begin();
  const Term* const last = reader.end();
  Count divisor = 0;
  for (const Term* t = first; t != last; ++t) divisor = std::gcd(divisor, t->count);
  out.formula = first == last ? "e" : formula_text(first, last, false);
  out.empirical = divisor <= 1 ? out.formula : formula_text(first, last, true);
  append_charge(out.charge, out.formula);
  return out;
}

}  // namespace

namespace detail {

Species read_normalised_species(std::string_view text, WeightTable weights, const Places& places) {
  FormulaReader reader(text, true, weights, FormulaReader::Rules::library, places);
  reader.read();
  return species_of(reader);
}

}  // namespace detail

Species read_species(std::string_view text, WeightTable weights) {
  return detail::read_as_written(text, [&](std::string_view s, const detail::Places& places) {
    return detail::read_normalised_species(s, weights, places);
  });
}

std::map<std::string, std::uint64_t> element_counts(std::string_view formula, WeightTable weights) {
  return detail::read_as_written(formula, [&](std::string_view s, const detail::Places& places) {
    FormulaReader reader(s, false, weights, FormulaReader::Rules::library, places);
    reader.read();
    return species_of(reader).counts;
  });
}

std::string hill_formula(const Species& species, bool reduce) {
  std::vector<Term> terms;
  terms.reserve(species.counts.size());
  for (const auto& [symbol, count] : species.counts) {
    terms.push_back(Term{symbol.data(), symbol.size(), count});
  }
  return species_text(terms.data(), terms.data() + terms.size(), species.charge, reduce);
}

double molar_mass(const Species& species, WeightTable weights) {
  const double atoms =
      atoms_mass(species.counts.begin(), species.counts.end(), weights, [](const auto&, double) {});
  return atoms - static_cast<double>(species.charge) * kElectronMass;
}

double molar_mass(std::string_view formula, WeightTable weights) {
  return molar_mass(read_species(formula, weights), weights);
}

std::optional<double> molar_mass_uncertainty(const Species& species, WeightTable weights) {
  return uncertainty_of(species.counts.begin(), species.counts.end(), weights);
}

std::vector<ElementShare> mass_composition(const Species& species, WeightTable weights) {
  double total = 0.0;
  return shares_of(species.counts.begin(), species.counts.end(), weights, total);
}

std::vector<ElementShare> mass_composition(std::string_view formula, WeightTable weights) {
  return mass_composition(read_species(formula, weights), weights);
}

FormulaSummary summarize(std::string_view text, WeightTable weights) {
  return detail::read_as_written(text, [&](std::string_view s, const detail::Places& places) {
    FormulaReader reader(s, true, weights, FormulaReader::Rules::library, places);
    reader.read();
    return summary_of(reader, weights);
  });
}

}  // namespace stoich

std::string find_empirical(const std::string& compound) {
  return stoich::detail::named("find_empirical", [&] {
    stoich::FormulaReader reader(compound, false, stoich::WeightTable::original,
                                 stoich::FormulaReader::Rules::root);
    reader.read();
    return stoich::formula_text(reader.begin(), reader.end(), true);
  });
}
