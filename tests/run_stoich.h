#ifndef STOICHIOMETRY_TESTS_RUN_STOICH_H
#define STOICHIOMETRY_TESTS_RUN_STOICH_H

// Runs the calculator as a process for the tests: its standard output,
// standard error and exit status.
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>

namespace stoich_test {

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal
};

inline std::string read_all(int fd) {
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

// Runs stoich with `args`, `input` on standard input (from a file, so that
// nothing waits on a pipe), standard output to `out_path` when given.
inline Outcome run(const std::vector<std::string>& args, const std::string& input = "",
                   const char* out_path = nullptr) {
  char in_name[] = "/tmp/stoich_test_in_XXXXXX";
  const int in_fd = mkstemp(in_name);
  if (in_fd < 0 || write(in_fd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    ADD_FAILURE() << "cannot write the input file";
    return {};
  }
  lseek(in_fd, 0, SEEK_SET);
  unlink(in_name);
  int out[2];
  int err[2];
  if (pipe(out) != 0 || pipe(err) != 0) {
    ADD_FAILURE() << "cannot create pipes";
    return {};
  }
  std::vector<std::string> store{STOICH_EXE};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in_fd, STDIN_FILENO);
    if (out_path != nullptr) {
      const int fd = open(out_path, O_WRONLY);
      dup2(fd, STDOUT_FILENO);
    } else {
      dup2(out[1], STDOUT_FILENO);
    }
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(err[0]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in_fd);
  close(out[1]);
  close(err[1]);
  Outcome o;
  o.out = read_all(out[0]);  // small outputs: stderr cannot fill up meanwhile
  o.err = read_all(err[0]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return o;
}

// One command line and what it must give.
struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string out;
  std::string err;
  int status;
};

inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A case as ctest lists it: by its name.
inline std::string case_name(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// Each test file instantiates this with its table of cases; the one test
// body stands in stoich_test.cpp.
class CommandLine : public ::testing::TestWithParam<Case> {};

}  // namespace stoich_test

#endif  // STOICHIOMETRY_TESTS_RUN_STOICH_H
