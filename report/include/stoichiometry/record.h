#ifndef STOICHIOMETRY_RECORD_H
#define STOICHIOMETRY_RECORD_H

// What an answer says, once: keys in the order the faces show them, each
// with a value that is a cell (a number with how it is written, a text, a
// boolean or null), a list of values or a record of its own. Every view of
// the report layer makes its record, and each face renders records with one
// generic renderer (stoich's JSON below, the Python module's dicts, the
// page's JavaScript objects), so that no face spells a key.
//
// A record is kept flat, as the entries a reader meets in order: a value,
// or where a list or a nested record opens, or closes. So a record of any
// shape is one vector, made and read without recursion.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <stoichiometry/report.h>

namespace stoich::report {

class Record {
 public:
  enum class Mark : unsigned char { cell, list, record, close };
  struct Entry {
    std::string_view key;  // empty within a list
    Mark mark = Mark::cell;
    Cell cell;  // of Mark::cell
  };

  // Keys refer to text that outlives the record: literals, a table's keys,
  // the view's texts. A cell given by reference is referred to as well
  // (Cell::refer); one given as a temporary is kept.
  Record& add(std::string_view key, const Cell& cell);
  Record& add(std::string_view key, Cell&& cell);
  Record& open_list(std::string_view key = {});
  Record& open_record(std::string_view key = {});
  Record& close();
  // Within a list: a value without a key.
  Record& add(const Cell& cell) { return add({}, cell); }
  Record& add(Cell&& cell) { return add({}, std::move(cell)); }

  void reserve(std::size_t entries) { entries_.reserve(entries); }
  const std::vector<Entry>& entries() const noexcept { return entries_; }
  // The cell of a key of the outer record, or null where it has none.
  const Cell* find(std::string_view key) const noexcept;

  // Under `key`, the texts as a list; a table's rows as records of the
  // columns that have a key (a table is anything read as Table is); one
  // column's values as a list.
  Record& add_texts(std::string_view key, const std::vector<std::string>& texts);
  template <class Rows>
  Record& add_rows(std::string_view key, const Rows& table);
  template <class Rows>
  Record& add_column(std::string_view key, const Rows& table, std::string_view column);

 private:
  std::vector<Entry> entries_;
};

template <class Rows>
Record& Record::add_rows(std::string_view key, const Rows& table) {
  entries_.reserve(entries_.size() + 2 + table.rows() * (table.column_count() + 2));
  open_list(key);
  for (std::size_t r = 0; r < table.rows(); ++r) {
    open_record();
    for (std::size_t c = 0; c < table.column_count(); ++c) {
      const std::string_view k = table.key(c);
      if (!k.empty()) add(k, table.at(r, c));
    }
    close();
  }
  return close();
}

template <class Rows>
Record& Record::add_column(std::string_view key, const Rows& table, std::string_view column) {
  open_list(key);
  const std::size_t c = table.column(column);
  for (std::size_t r = 0; r < table.rows(); ++r) add(table.at(r, c));
  return close();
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
void append_json(const Record& record, std::string& out);
// The record's members without the braces, each after a comma where
// `comma`: for a writer that puts keys of its own first.
void append_json_members(const Record& record, std::string& out, bool comma);
void append_json(const Cell& cell, std::string& out);
void append_json_string(std::string_view text, std::string& out);
void append_json_number(double x, std::string& out);

}  // namespace stoich::report

#endif  // STOICHIOMETRY_RECORD_H
