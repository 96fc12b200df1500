#ifndef STOICH_CLI_DRIVER_H
#define STOICH_CLI_DRIVER_H

// The part of `stoich` that every subcommand shares: registering it with the
// command line, and answering its items from operands or from standard input.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "command.h"

namespace cli {

// CLI11 reads an argument in brackets as a list ("[a,b]"), and would take
// the brackets off an operand such as [13C] or [Cu(NH3)4]. main() gives
// every argument of that shape this mark at its end, which ends the shape;
// the operands and the options that take such text take it off again.
inline constexpr char kBracketMark = '\x1F';
std::vector<std::string> mark_bracketed(int argc, char** argv);
// A transform that takes the mark off again.
CLI::Validator unmark_bracketed();

// The --adduct option of the subcommands that weigh ions ([M+H]+, ...),
// its mark taken off; `help` says what the ion is for.
CLI::Option* add_adduct_option(CLI::App& app, std::string& adduct, const std::string& help);

// Exit statuses.
inline constexpr int kSuccess = 0;
inline constexpr int kBadInput = 1;
inline constexpr int kUsage = 2;

// One subcommand as registered: its operands and --json are common to all,
// `make` builds its Command once the command line has been read, so that its
// own options are known.
struct Subcommand {
  CLI::App* app = nullptr;
  Operands operands = Operands::each;
  std::function<Command()> make;
  std::vector<std::string> args;
  bool json = false;
  // Formulas, ions and equations of the text output in chemists' notation.
  bool unicode = false;
  // The operands as the usage line shows them, where CLI11's "NAME..." would
  // not say how they are taken; empty otherwise.
  std::string usage;
};

class Registry {
 public:
  explicit Registry(CLI::App& app) : app_(app) {}

  // A new subcommand with operands (named `operand` in the usage, described by
  // `operand_help`, the lone operand - for standard input) and --json;
  // `examples` closes its --help.
  Subcommand& add(const std::string& name, const std::string& description,
                  const std::string& operand, const std::string& operand_help,
                  const std::string& examples, Operands operands);

  // The subcommand that the command line chose, if any.
  const Subcommand* chosen() const;
  // The subcommand registered as `app`, if any.
  const Subcommand* find(const CLI::App* app) const;

 private:
  CLI::App& app_;
  std::vector<std::unique_ptr<Subcommand>> subcommands_;
};

// Thrown by a Command's make for a usage error that CLI11 cannot see (a
// malformed number inside an operand): reported as usage errors are, status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes a usage error: the message on one line, then where the help of
// `app` is; returns kUsage.
int usage_error(const std::string& message, const CLI::App& app);

// The values a number option takes: above `low` and, when `high` is set,
// below it, or with `up_to_high` at most it.
struct Bounds {
  double low = 0.0;
  std::optional<double> high;
  bool up_to_high = false;
};

// A number option read by the grammar of every number of the library:
// digits, optionally a point and decimals, optionally an exponent (no sign,
// no NaN, no infinity, no hexadecimal), the nearest double, within `bounds`.
// A value that is not so is a usage error naming the option. The help
// says the bounds, as the check applies them.
// `default_text`, when not empty, says in the help what holds without it.
CLI::Option* add_number_option(CLI::App& app, const std::string& name, double& value,
                               const std::string& help, const Bounds& bounds,
                               const std::string& default_text = "");

// Raises UsageError for an operand share (SYMBOL=NUMBER) whose number is
// malformed: on the command line that is a usage error, in a batch line bad
// input.
void check_share_numbers(const Subcommand& sub);

// For an answer that can no longer fail and may be long (an isotope pattern's
// peaks): writes out what `out`, the buffer the answer is put in, holds so
// far once it is large, so that the answer is not held whole.
void flush_answer(std::string& out);

// Answers every item of `sub` and returns the exit status. Results go to
// standard output, messages to standard error.
int run(const Subcommand& sub);

// The subcommands, each in a file of its own.
void add_mass(Registry& registry);
void add_empirical(Registry& registry);
void add_analysis(Registry& registry);
void add_balance(Registry& registry);
void add_yield(Registry& registry);
void add_solution(Registry& registry);
void add_combustion(Registry& registry);
void add_hydrate(Registry& registry);
void add_exact(Registry& registry);
void add_isotopes(Registry& registry);
void add_formulas(Registry& registry);
void add_name(Registry& registry);

}  // namespace cli

#endif  // STOICH_CLI_DRIVER_H
