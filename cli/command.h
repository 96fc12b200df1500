#ifndef STOICH_CLI_COMMAND_H
#define STOICH_CLI_COMMAND_H

// What a subcommand of `stoich` gives the driver: how to answer one item, in
// text and in JSON, each a rendering of the item's view from the report
// layer. The driver does everything else the same way for all of
// them: operands or batch lines from standard input, errors on standard
// error with a caret under the fault, JSON error objects, exit statuses and
// checked output.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include <stoichiometry/report.h>

namespace cli {

// Objects keep their keys in the order they are set, as the README lists them.
using Json = nlohmann::ordered_json;

// An item that cannot be answered, as the report layer describes it.
using Failure = stoich::report::Failure;

// How a subcommand's answer says that an item has none: the driver catches it
// and reports the failure.
struct Refusal {
  Failure failure;
};

// The view of `answer`, or a Refusal.
template <class View>
const View& view_of(const stoich::report::Answer<View>& answer) {
  if (!answer.view) throw Refusal{*answer.failure};
  return *answer.view;
}
template <class View>
View view_of(stoich::report::Answer<View>&& answer) {
  if (!answer.view) throw Refusal{std::move(*answer.failure)};
  return std::move(*answer.view);
}

// A finite double as JSON, the shortest text that reads back as it, with
// ".0" on whole numbers as the JSON library writes them; written at `out`,
// at most kJsonNumberMax characters. Returns the end.
inline constexpr std::size_t kJsonNumberMax = 32;
char* put_json_number(char* out, double x);

// A string as JSON in ASCII, escaped as the JSON library escapes it, every
// other character as \uXXXX (text that is not UTF-8 gets U+FFFD in place of
// the bad bytes).
void put_json_string(const std::string& text, std::string& out);

struct Command {
  // Appends the text answer of one item to `out`, every line ended by '\n'.
  std::function<void(const std::string& item, std::string& out)> text;
  // The JSON answer of one item, without "input", which the driver sets first.
  std::function<Json(const std::string& item)> json;
  // Optional: the whole JSON line of one item, "input" first and the newline
  // last, written directly where building `json` would cost too much. It
  // must give the object that `json` gives, with "input" in front.
  std::function<void(const std::string& item, std::string& out)> json_line;
  // Whether text answers of several lines are kept apart by a blank line.
  bool blank_line_between = false;
  // Whether a JSON error object also says what kind of fault it is and the
  // species it names, as those of equations do.
  bool equation_errors = false;
};

// How the operands become items: one item each (formulas, equations), or all
// joined by single blanks into one (a composition, a formula with its found
// percentages).
enum class Operands { each, joined };

}  // namespace cli

#endif  // STOICH_CLI_COMMAND_H
