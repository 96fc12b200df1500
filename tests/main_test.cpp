// Runs the program as a separate process, its standard output a
// message-oriented socket, so that every write(2) it makes arrives as one
// message: that shows both the bytes and where each flush fell.
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sample_trace.h"

namespace {

// The search's trace, then the result line.
std::string sample_output() { return std::string(kSampleTrace) + "3\n"; }

struct Outcome {
  std::vector<std::string> writes;  // one entry per write(2) to standard output
  std::string err;
  int status = -1;
};

struct Launch {
  std::vector<std::string> args;
  std::vector<std::string> env;
  bool close_stdin = false;
};

Outcome run_program(const Launch& launch) {
  int out[2];
  int err[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, out) != 0 || pipe(err) != 0) {
    ADD_FAILURE() << "cannot create the channels";
    return {};
  }
  std::vector<std::string> argv_store{STOICHIOMETRY_EXE};
  argv_store.insert(argv_store.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_store = launch.env;
  std::vector<char*> envp;
  for (auto& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    close(err[0]);
    close(err[1]);
    if (launch.close_stdin) close(STDIN_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);

  Outcome o;
  char buf[4096];
  for (;;) {
    const ssize_t n = recv(out[0], buf, sizeof buf, 0);
    if (n <= 0) break;
    o.writes.emplace_back(buf, static_cast<size_t>(n));
  }
  for (;;) {
    const ssize_t n = read(err[0], buf, sizeof buf);
    if (n <= 0) break;
    o.err.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  o.status = status;
  return o;
}

void expect_sample_run(const Outcome& o) {
  std::string all;
  for (const auto& w : o.writes) all += w;
  EXPECT_EQ(all, sample_output());
  ASSERT_EQ(o.writes.size(), 15u) << "every line must reach the system on its own";
  for (const auto& w : o.writes) {
    EXPECT_EQ(w.find('\n'), w.size() - 1) << "a write that is not exactly one line: " << w;
  }
  EXPECT_EQ(o.err, "");
  ASSERT_TRUE(WIFEXITED(o.status));
  EXPECT_EQ(WEXITSTATUS(o.status), 0);
}

TEST(Program, SampleRunIsExactAndFlushedLineByLine) { expect_sample_run(run_program({})); }

TEST(Program, IgnoresArgumentsInputAndLocale) {
  expect_sample_run(run_program({{"--help", "-v", "1.5"}, {}, false}));
  expect_sample_run(run_program({{}, {}, true}));
  expect_sample_run(
      run_program({{}, {"LC_ALL=de_DE.UTF-8", "LANG=fr_FR.UTF-8", "LC_NUMERIC=de_DE"}, true}));
}

}  // namespace
