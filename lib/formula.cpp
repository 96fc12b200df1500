// Empirical formulas as text: parsing a molecular formula, and the search for
// whole-number counts from a composition by mass. Neither writes anything.
#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "element.h"

using namespace std;

namespace {

using Count = uint64_t;

constexpr Count kMaxCount = numeric_limits<Count>::max();

// One element of a formula and its count.
struct Term {
  const char* symbol;  // one or two letters, not NUL-terminated
  size_t length;
  Count count;
};

// The formula of `terms`, given in byte-wise order of their symbols with every
// count at least 1: the counts divided by their greatest common divisor, in
// Hill order (C first and H next when there is carbon, otherwise every symbol
// in byte-wise order), a count of 1 left out.
string hill_formula(const Term* first, const Term* last) {
  Count divisor = 0;
  for (const Term* t = first; t != last; ++t) divisor = gcd(divisor, t->count);

  string out;
  const auto put = [&](const Term& t) {
    out.append(t.symbol, t.length);
    const Count count = t.count / divisor;
    if (count != 1) {
      char digits[24];
      out.append(digits, to_chars(digits, digits + sizeof digits, count).ptr);
    }
  };
  const auto named = [&](string_view symbol) {
    return find_if(first, last,
                   [&](const Term& t) { return string_view(t.symbol, t.length) == symbol; });
  };

  const Term* const carbon = named("C");
  if (carbon == last) {
    for_each(first, last, put);
    return out;
  }
  const Term* const hydrogen = named("H");
  put(*carbon);
  if (hydrogen != last) put(*hydrogen);
  for (const Term* t = first; t != last; ++t) {
    if (t != carbon && t != hydrogen) put(*t);
  }
  return out;
}

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Every one- or two-letter symbol has a key of its own, the capital and then
// nothing or the small letter; keys order symbols byte-wise ("C" < "Ca" < "H").
constexpr size_t kKeys = 26 * 27;

size_t symbol_key(const char* symbol, size_t length) {
  return static_cast<size_t>(symbol[0] - 'A') * 27 +
         (length == 2 ? static_cast<size_t>(symbol[1] - 'a') + 1 : 0);
}

// The keys of the symbols in the weight table, read from the table itself on
// first use.
const bitset<kKeys>& known_symbols() {
  static const bitset<kKeys> known = [] {
    bitset<kKeys> keys;
    for (char upper = 'A'; upper <= 'Z'; ++upper) {
      for (char lower = 'a' - 1; lower <= 'z'; ++lower) {
        const string symbol = lower < 'a' ? string(1, upper) : string{upper, lower};
        try {
          Element::getWeight(symbol);
          keys.set(symbol_key(symbol.data(), symbol.size()));
        } catch (const out_of_range&) {
        }
      }
    }
    return keys;
  }();
  return known;
}

// Reads a molecular formula in linear time with no recursion, so that neither
// length nor depth of nesting can exhaust the stack or the time. The first
// pass checks the text, adds up the elements outside any group, and notes the
// count after each group's closing bracket. Only when there are groups does a
// second pass follow: entering a group it knows the multiplier in force inside
// it, and it adds each element in a group times that multiplier.
class FormulaReader {
 public:
  explicit FormulaReader(const string& text) : s_(text), known_(known_symbols()) {}

  string empirical() {
    if (s_.empty()) throw invalid_argument("find_empirical: the formula is empty");
    check();
    if (!group_counts_.empty()) add_up_groups();
    Term* const last = terms_.data() + term_count_;
    sort(terms_.data(), last, [](const Term& a, const Term& b) {
      return symbol_key(a.symbol, a.length) < symbol_key(b.symbol, b.length);
    });
    return hill_formula(terms_.data(), last);
  }

 private:
  struct Open {
    char bracket;
    size_t pos;
    size_t group;
    bool has_content;
  };

  static constexpr size_t kMaxElements = 118;

  [[noreturn]] static void fail(size_t pos, const string& what) {
    throw invalid_argument("find_empirical: at position " + to_string(pos + 1) + ": " + what);
  }

  static string shown(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) return string("'") + c + "'";
    static constexpr char kHex[] = "0123456789ABCDEF";
    return string("byte 0x") + kHex[byte >> 4] + kHex[byte & 0xf];
  }

  // The length of the dot at `i` (".", "*" or the UTF-8 middle dot), or 0.
  size_t dot_length(size_t i) const {
    if (s_[i] == '.' || s_[i] == '*') return 1;
    if (s_[i] == '\xC2' && i + 1 < s_.size() && s_[i + 1] == '\xB7') return 2;
    return 0;
  }

  size_t symbol_length(size_t i) const { return i + 1 < s_.size() && is_lower(s_[i + 1]) ? 2 : 1; }

  // Reads the count at `i`, if any, and moves past it; 1 where there is none.
  Count read_count(size_t& i) const {
    if (i >= s_.size() || !is_digit(s_[i])) return 1;
    const size_t start = i;
    if (s_[i] == '0') {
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

  // The term of the symbol at `i`, registered on its first appearance.
  Term& term_at(size_t i, size_t length) {
    const size_t key = symbol_key(&s_[i], length);
    if (!seen_[key]) {
      if (!known_[key]) fail(i, "unknown element symbol \"" + s_.substr(i, length) + "\"");
      seen_.set(key);
      slots_[key] = static_cast<uint8_t>(term_count_);
      terms_[term_count_++] = Term{&s_[i], length, 0};
    }
    return terms_[slots_[key]];
  }

  // Reads the element and its count at `i` and moves past them; adds the
  // count times `multiplier` to the element's total when `tally` is set.
  void read_element(size_t& i, Count multiplier, bool tally) {
    const size_t at = i;
    const size_t length = symbol_length(i);
    Term& term = term_at(i, length);
    i += length;
    const Count count = read_count(i);
    Count n;
    if (tally && (__builtin_mul_overflow(count, multiplier, &n) ||
                  __builtin_add_overflow(term.count, n, &term.count))) {
      fail(at, "a total of " + string(term.symbol, term.length) + " too large to hold");
    }
  }

  void check() {
    vector<Open> open;
    size_t i = 0;
    Count part_multiplier = 1;
    bool part_has_unit = false;
    size_t part_count_pos = string::npos;  // where the part's leading count stands
    size_t last_dot = string::npos;

    const auto start_part = [&] {
      part_has_unit = false;
      part_count_pos = i < s_.size() && is_digit(s_[i]) ? i : string::npos;
      part_multiplier = read_count(i);
    };
    const auto part_must_have_unit = [&](size_t pos) {
      if (part_has_unit) return;
      if (part_count_pos != string::npos) fail(part_count_pos, "a count with no formula after it");
      if (last_dot != string::npos) fail(last_dot, "a dot with no part after it");
      fail(pos, "a dot with no part before it");
    };
    const auto content = [&] {
      part_has_unit = true;
      if (!open.empty()) open.back().has_content = true;
    };

    start_part();
    while (i < s_.size()) {
      const char c = s_[i];
      if (is_upper(c)) {
        // Counts inside groups wait for the second pass and its multipliers.
        read_element(i, part_multiplier, open.empty());
        content();
      } else if (c == '(' || c == '[') {
        open.push_back(Open{c, i, group_counts_.size(), false});
        group_counts_.push_back(1);
        ++i;
      } else if (c == ')' || c == ']') {
        if (open.empty()) fail(i, "a " + shown(c) + " with no group open");
        const Open group = open.back();
        if (c != (group.bracket == '(' ? ')' : ']')) {
          fail(i, "a " + shown(c) + " that does not close the " + shown(group.bracket) +
                      " at position " + to_string(group.pos + 1));
        }
        if (!group.has_content) fail(group.pos, "an empty group");
        open.pop_back();
        ++i;
        group_counts_[group.group] = read_count(i);
        content();
      } else if (const size_t length = dot_length(i); length != 0) {
        if (!open.empty()) {
          fail(i, "a dot inside the " + shown(open.back().bracket) + " opened at position " +
                      to_string(open.back().pos + 1));
        }
        part_must_have_unit(i);
        last_dot = i;
        i += length;
        if (i == s_.size()) fail(last_dot, "a dot with no part after it");
        start_part();
      } else if (is_digit(c)) {
        fail(i, "a count that follows no element or group");
      } else if (is_lower(c)) {
        fail(i, "a lower-case " + shown(c) + " that does not follow an upper-case letter");
      } else {
        fail(i, "an unexpected " + shown(c));
      }
    }
    if (!open.empty()) fail(open.back().pos, "an unclosed " + shown(open.back().bracket));
    part_must_have_unit(i);
  }

  // The elements inside groups, on text that check() has accepted.
  void add_up_groups() {
    vector<Count> enclosing;  // the multiplier outside each open group
    size_t next_group = 0;
    size_t i = 0;
    Count multiplier = read_count(i);
    while (i < s_.size()) {
      const char c = s_[i];
      if (is_upper(c)) {
        read_element(i, multiplier, !enclosing.empty());
      } else if (c == '(' || c == '[') {
        enclosing.push_back(multiplier);
        // A group holds at least one element, whose total would overflow too.
        if (__builtin_mul_overflow(multiplier, group_counts_[next_group++], &multiplier)) {
          fail(i, "a group whose counts are too large to hold");
        }
        ++i;
      } else if (c == ')' || c == ']') {
        ++i;
        read_count(i);
        multiplier = enclosing.back();
        enclosing.pop_back();
      } else {
        i += dot_length(i);
        multiplier = read_count(i);
      }
    }
  }

  const string& s_;
  const bitset<kKeys>& known_;
  vector<Count> group_counts_;   // the count after each group, in order of opening
  bitset<kKeys> seen_;           // the symbols met so far
  array<uint8_t, kKeys> slots_;  // symbol key to term number, where seen
  array<Term, kMaxElements> terms_;
  size_t term_count_ = 0;
};

string shown(double x) {
  char digits[32];
  return string(digits, to_chars(digits, digits + sizeof digits, x).ptr);
}

// True when x lies within `tolerance` of a whole number.
bool near_whole(double x, double tolerance) { return fabs(x - nearbyint(x)) <= tolerance; }

[[noreturn]] void refuse(const string& what) {
  throw invalid_argument("empirical_formula: " + what);
}

}  // namespace

string find_empirical(const string& compound) { return FormulaReader(compound).empirical(); }

string empirical_formula(const map<string, double>& composition, double tolerance) {
  if (!(tolerance > 0.0 && tolerance < 0.5)) {
    refuse("the tolerance must lie between 0 and 0.5, not " + shown(tolerance));
  }
  if (composition.empty()) refuse("the composition is empty");

  // Amounts first; once the smallest is known, each becomes its ratio to it.
  vector<double> ratios;
  ratios.reserve(composition.size());
  double lowest = numeric_limits<double>::infinity();
  const string* scarcest = nullptr;
  for (const auto& [symbol, share] : composition) {
    double weight;
    try {
      weight = Element::getWeight(symbol);
    } catch (const out_of_range&) {
      refuse("unknown element symbol \"" + symbol + "\"");
    }
    if (!(share > 0.0) || !isfinite(share)) {
      refuse("the share of " + symbol + " must be a positive finite number");
    }
    ratios.push_back(share / weight);
    if (ratios.back() < lowest) {
      lowest = ratios.back();
      scarcest = &symbol;
    }
  }

  constexpr int kMaxMultiplier = 100;
  // Counts stay below 2^53, where doubles still tell whole numbers apart.
  constexpr double kLargestRatio = 9007199254740992.0 / kMaxMultiplier;
  auto symbol = composition.begin();
  for (double& ratio : ratios) {
    ratio = ratio / lowest;
    if (!(ratio < kLargestRatio)) {
      throw domain_error("empirical_formula: " + symbol->first + " is too abundant beside " +
                         *scarcest + " for a formula in whole numbers");
    }
    ++symbol;
  }

  for (int m = 1; m <= kMaxMultiplier; ++m) {
    const bool whole = all_of(ratios.begin(), ratios.end(),
                              [&](double r) { return near_whole(r * m, tolerance); });
    if (!whole) continue;
    vector<Term> terms;
    terms.reserve(ratios.size());
    symbol = composition.begin();
    for (const double r : ratios) {
      terms.push_back(
          Term{symbol->first.data(), symbol->first.size(), static_cast<Count>(nearbyint(r * m))});
      ++symbol;
    }
    return hill_formula(terms.data(), terms.data() + terms.size());
  }
  throw domain_error("empirical_formula: no multiplier up to 100 brings every ratio within " +
                     shown(tolerance) + " of a whole number");
}
