#ifndef STOICH_CLI_OPTIONS_H
#define STOICH_CLI_OPTIONS_H

// The options of a subcommand as it declares them: what each is called,
// says and takes, and where its value goes. The registry (registry.cpp)
// makes the command line, --help, the man page and the completions from
// these declarations; no other source sees the command-line library.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cli {

// The values a number option takes: above `low` and, when `high` is set,
// below it, or with `up_to_high` at most it.
struct Bounds {
  double low = 0.0;
  std::optional<double> high;
  bool up_to_high = false;
};

// Sets `target` to the value of a number option whose check passed.
void set_number(const std::string& text, double& target);

// One option as declared.
struct DeclaredOption {
  enum class Kind {
    flag,    // no value: sets a bool
    text,    // one value: a string
    texts,   // a value each time given: a list of strings
    number,  // one value read as the library reads numbers, within bounds
  };
  Kind kind = Kind::flag;
  std::string name;  // "--weights"
  std::string help;
  std::string type;  // the value's name in the help: "NUMBER", "ADDUCT"
  bool* flag = nullptr;
  std::string* text = nullptr;
  std::vector<std::string>* texts = nullptr;
  double* number = nullptr;
  Bounds bounds;
  // The help shows the value the target holds before the command line.
  bool show_default = false;
  // The values taken, if only some are; the completions offer them.
  std::vector<std::string> members;
  // A check of a value: empty when it is good, else what is wrong, which
  // the registry reports as a usage error naming the option.
  std::function<std::string(const std::string&)> check;
  // The value may be an argument in brackets ([M+H]+), marked by main().
  bool bracketed = false;
  std::vector<const DeclaredOption*> excludes;
  // How many times the command line gave it, and its first value as
  // written, set once it is read.
  std::size_t count = 0;
  std::string written;
};

// A declared option, to say more of it and to ask whether it was given.
class Option {
 public:
  explicit Option(DeclaredOption* declared) : declared_(declared) {}
  // Only one of the two may be given.
  Option& excludes(const Option& other) {
    declared_->excludes.push_back(other.declared_);
    return *this;
  }
  Option& check(std::function<std::string(const std::string&)> check) {
    declared_->check = std::move(check);
    return *this;
  }
  Option& members(std::vector<std::string> values) {
    declared_->members = std::move(values);
    return *this;
  }
  Option& type(std::string name) {
    declared_->type = std::move(name);
    return *this;
  }
  Option& show_default() {
    declared_->show_default = true;
    return *this;
  }
  Option& bracketed() {
    declared_->bracketed = true;
    return *this;
  }
  // Whether the command line gave it: known once the command line is read.
  bool given() const { return declared_->count > 0; }
  // Its value as the command line wrote it, where given.
  const std::string& written() const { return declared_->written; }

 private:
  DeclaredOption* declared_;
};

// The options of one subcommand, in the order of its --help.
class OptionSet {
 public:
  Option flag(const std::string& name, bool& target, const std::string& help) {
    DeclaredOption& s = add(DeclaredOption::Kind::flag, name, help);
    s.flag = &target;
    return Option(&s);
  }
  Option text(const std::string& name, std::string& target, const std::string& help) {
    DeclaredOption& s = add(DeclaredOption::Kind::text, name, help);
    s.text = &target;
    s.type = "TEXT";
    return Option(&s);
  }
  Option texts(const std::string& name, std::vector<std::string>& target, const std::string& help) {
    DeclaredOption& s = add(DeclaredOption::Kind::texts, name, help);
    s.texts = &target;
    s.type = "TEXT";
    return Option(&s);
  }
  // A number option read by the grammar of every number of the library:
  // digits, optionally a point and decimals, optionally an exponent (no
  // sign, no NaN, no infinity, no hexadecimal), the nearest double, within
  // `bounds`. A value that is not so is a usage error naming the option.
  // The help says the bounds, as the check applies them; `default_text`,
  // when not empty, says in the help what holds without it.
  Option number(const std::string& name, double& target, const std::string& help,
                const Bounds& bounds, const std::string& default_text = "");

  const std::vector<std::unique_ptr<DeclaredOption>>& declared() const { return declared_options_; }

 private:
  DeclaredOption& add(DeclaredOption::Kind kind, const std::string& name, const std::string& help) {
    declared_options_.push_back(std::make_unique<DeclaredOption>());
    DeclaredOption& s = *declared_options_.back();
    s.kind = kind;
    s.name = name;
    s.help = help;
    return s;
  }

  std::vector<std::unique_ptr<DeclaredOption>> declared_options_;
};

}  // namespace cli

#endif  // STOICH_CLI_OPTIONS_H
