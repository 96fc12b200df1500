#ifndef STOICH_CLI_TABLE_H
#define STOICH_CLI_TABLE_H

// Text tables with aligned columns: the first column to the left, the others
// to the right, two blanks between columns.
#include <algorithm>
#include <string>
#include <vector>

namespace cli {

class Table {
 public:
  explicit Table(std::string indent = "") : indent_(std::move(indent)) {}

  void row(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }

  // Appends the table to `out`, each row a line without trailing blanks.
  void put(std::string& out) const {
    std::vector<std::size_t> width;
    for (const auto& r : rows_) {
      if (width.size() < r.size()) width.resize(r.size(), 0);
      for (std::size_t c = 0; c < r.size(); ++c) width[c] = std::max(width[c], length(r[c]));
    }
    for (const auto& r : rows_) {
      out += indent_;
      for (std::size_t c = 0; c < r.size(); ++c) {
        const std::size_t pad = width[c] - length(r[c]);
        if (c == 0) {
          out += r[c];
          if (r.size() > 1) out.append(pad, ' ');
        } else {
          out.append(pad + 2, ' ');
          out += r[c];
        }
      }
      out += '\n';
    }
  }

 private:
  // Characters, not bytes, so that "±" or "·" takes one column.
  static std::size_t length(const std::string& s) {
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  }

  std::string indent_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace cli

#endif  // STOICH_CLI_TABLE_H
