// stoich: the calculator. Each subcommand answers items given as operands,
// or one a line from standard input.
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver.h"

#ifndef STOICH_VERSION
#define STOICH_VERSION "0"
#endif

namespace {

// Usage lines name the program as well as the subcommand: "stoich mass";
// a subcommand that joins its operands into one item shows them as it takes
// them.
class Formatter : public CLI::Formatter {
 public:
  const cli::Registry* registry = nullptr;

  std::string make_usage(const CLI::App* app, std::string name) const override {
    if (app->get_parent() != nullptr) name = app->get_parent()->get_name() + " " + name;
    const cli::Subcommand* sub = registry != nullptr ? registry->find(app) : nullptr;
    if (sub != nullptr && !sub->usage.empty())
      return "Usage: " + name + " [OPTIONS] " + sub->usage + "\n";
    return CLI::Formatter::make_usage(app, name);
  }
};

using cli::usage_error;

// An argument that looks like an option and that CLI11 left over: the first
// one, if any.
std::optional<std::string> stray_option(const CLI::App& app) {
  for (const std::string& arg : app.remaining(true)) {
    if (arg.size() > 1 && arg[0] == '-') return arg;
  }
  return std::nullopt;
}

// Help and version text on standard output, checked like any result.
int print(const std::string& text) {
  std::cout << text << std::flush;
  if (!std::cout) {
    std::fputs("stoich: error: cannot write the output\n", stderr);
    return cli::kBadInput;
  }
  return cli::kSuccess;
}

// The command line read into `app`: nothing when a subcommand is to run,
// otherwise the exit status of what was done instead (help, the version, a
// usage error).
std::optional<int> parse(CLI::App& app, const cli::Registry& registry, int argc, char** argv) {
  // CLI11 would only say that a subcommand is required.
  const auto known = [&](const std::string& name) {
    for (const CLI::App* sub : app.get_subcommands({})) {
      if (sub->get_name() == name) return true;
    }
    return false;
  };
  if (argc <= 1) return usage_error("no subcommand given", app);
  if (argv[1][0] != '-' && !known(argv[1])) {
    return usage_error(std::string("unknown subcommand \"") + argv[1] + "\"", app);
  }
  const auto innermost = [&]() {
    const CLI::App* target = &app;
    for (const CLI::App* sub : app.get_subcommands()) target = sub;
    return target;
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return print(innermost()->help());
  } catch (const CLI::CallForAllHelp&) {
    return print(app.help("", CLI::AppFormatMode::All));
  } catch (const CLI::CallForVersion& e) {
    return print(std::string(e.what()) + "\n");
  } catch (const CLI::ParseError& e) {
    // An unknown option is named, rather than what its absence made missing.
    if (const std::optional<std::string> stray = stray_option(app)) {
      return usage_error("unknown option " + *stray, *innermost());
    }
    // Operands that are joined are named as the usage line shows them.
    const cli::Subcommand* sub = registry.find(innermost());
    const bool required = e.get_exit_code() == static_cast<int>(CLI::ExitCodes::RequiredError);
    if (required && sub != nullptr && !sub->usage.empty() && sub->args.empty()) {
      return usage_error("no operands: write " + sub->usage, *innermost());
    }
    return usage_error(e.what(), *innermost());
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away ends the program quietly, as it does other tools,
  // even where the parent left the signal ignored.
  std::signal(SIGPIPE, SIG_DFL);
  try {
    CLI::App app{"Molar masses, compositions, empirical and molecular formulas, and analyses.",
                 "stoich"};
    app.set_version_flag("--version", std::string("stoich ") + STOICH_VERSION);
    app.require_subcommand(1);
    const auto formatter = std::make_shared<Formatter>();
    app.formatter(formatter);
    app.footer(
        "Each subcommand takes its items as operands, or '-' to read one a line from standard\n"
        "input. Run 'stoich SUBCOMMAND --help' for its options and examples.");
    cli::Registry registry(app);
    cli::add_mass(registry);
    cli::add_empirical(registry);
    cli::add_analysis(registry);
    cli::add_balance(registry);
    cli::add_yield(registry);
    cli::add_solution(registry);
    cli::add_combustion(registry);
    cli::add_hydrate(registry);
    cli::add_exact(registry);
    cli::add_isotopes(registry);
    cli::add_formulas(registry);
    cli::add_name(registry);
    formatter->registry = &registry;

    std::vector<std::string> args = cli::mark_bracketed(argc, argv);
    std::vector<char*> marked;
    for (std::string& a : args) marked.push_back(a.data());
    marked.push_back(nullptr);
    if (const std::optional<int> done = parse(app, registry, argc, marked.data())) return *done;
    const cli::Subcommand* sub = registry.chosen();
    if (sub == nullptr) return usage_error("no subcommand given", app);
    return cli::run(*sub);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stoich: error: %s\n", e.what());
    return cli::kBadInput;
  }
}
