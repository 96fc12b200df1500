#ifndef STOICHIOMETRY_RECORD_H
#define STOICHIOMETRY_RECORD_H

// What an answer says, once: keys in the order the faces show them, each
// with a value that is a cell (a number with how it is written, a text, a
// boolean or null), a list of values or a record of its own. Every view of
// the report layer makes its record, and each face renders records with one
// generic renderer (stoich's JSON below, the Python module's dicts, the
// page's JavaScript objects), so that no face spells a key.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <stoichiometry/report.h>

namespace stoich::report {

class Value;

class Record {
 public:
  // Keys are kept in the order they are added; a key is added once.
  Record& add(std::string key, Value value);

  std::size_t size() const noexcept { return keys_.size(); }
  bool empty() const noexcept { return keys_.empty(); }
  const std::string& key(std::size_t i) const noexcept { return keys_[i]; }
  const Value& value(std::size_t i) const noexcept;
  // The value of `key`, or null where there is none.
  const Value* find(std::string_view key) const noexcept;

 private:
  std::vector<std::string> keys_;
  std::vector<Value> values_;
};

using List = std::vector<Value>;

class Value {
 public:
  enum class Type : unsigned char { cell, list, record };

  Value() = default;  // a null cell
  Value(Cell cell) : cell_(std::move(cell)) {}
  Value(List list) : type_(Type::list), list_(std::move(list)) {}
  Value(Record record) : type_(Type::record), record_(std::move(record)) {}

  Type type() const noexcept { return type_; }
  // Valid for the type it is.
  const Cell& cell() const noexcept { return cell_; }
  const List& list() const noexcept { return list_; }
  const Record& record() const noexcept { return record_; }

 private:
  Type type_ = Type::cell;
  Cell cell_;
  List list_;
  Record record_;
};

inline const Value& Record::value(std::size_t i) const noexcept { return values_[i]; }

// Texts as a list of text cells.
List texts(const std::vector<std::string>& texts);

// A table's rows as records of the columns that have a key. A table is
// anything read as Table is (ElementTable too).
template <class Rows>
List rows(const Rows& table) {
  List out;
  out.reserve(table.rows());
  for (std::size_t r = 0; r < table.rows(); ++r) {
    Record row;
    for (std::size_t c = 0; c < table.column_count(); ++c) {
      const std::string_view key = table.key(c);
      if (!key.empty()) row.add(std::string(key), table.at(r, c));
    }
    out.emplace_back(std::move(row));
  }
  return out;
}

// ---- JSON, as stoich writes it: no blanks, keys in order, ASCII only
// (other characters as \uXXXX escapes, bytes that are not UTF-8 as U+FFFD).
// Numbers are the shortest text that reads back as the double, with ".0" on
// whole numbers, positional from 1e-5 up to 1e15 and in exponent notation
// ("1e-05", "1.5e+16") beyond; a number that is not finite is null.

// A formula, ion or equation in ASCII, as JSON writes it: chemists' notation
// spelled as the readers take it in ASCII (C₆H₁₂O₆ C6H12O6, Fe³⁺ Fe^3+, e⁻
// e^-, − -, the dots · • ∙ ⋅ ".", → ⟶ "->", ⇌ "<=>"); any other character
// is left for the JSON writer to escape. Linear time.
std::string ascii_notation(std::string_view text);

// Text cells are written through ascii_notation, keys as they are.
void append_json(const Value& value, std::string& out);
void append_json(const Record& record, std::string& out);
// The record's members without the braces, each after a comma where
// `comma`: for a writer that puts keys of its own first.
void append_json_members(const Record& record, std::string& out, bool comma);
void append_json_string(std::string_view text, std::string& out);
void append_json_number(double x, std::string& out);

}  // namespace stoich::report

#endif  // STOICHIOMETRY_RECORD_H
