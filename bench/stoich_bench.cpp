// `stoich mass -` as a whole process on generated formulas, its output to
// /dev/null: input lines a second and the peak resident memory, in text and
// JSON, for a million lines and for ten million. With STOICH_PEER set to
// another build's stoich (an older commit's), each run of ours is followed
// by the same run of the peer's, so that the two are measured side by side
// under the same load (pin the whole benchmark to one core: taskset -c 2).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <benchmark/benchmark.h>
#include <fcntl.h>

namespace {

// Formulas of every notation the reader knows, drawn at random so that no
// two neighbouring lines need be alike.
const char* const kFormulas[] = {"H2O",
                                 "C6H12O6",
                                 "NaCl",
                                 "Ca(OH)2",
                                 "CH3COOH",
                                 "CO2",
                                 "Al2(SO4)3",
                                 "K4[Fe(CN)6]",
                                 "Fe2O3",
                                 "C2H5OH",
                                 "CuSO4.5H2O",
                                 "NH4NO3",
                                 "C12H22O11",
                                 "H2SO4",
                                 "Mg3(PO4)2",
                                 "C8H10N4O2",
                                 "SO4^2-",
                                 "NH4+",
                                 "C27H46O",
                                 "[Cu(NH3)4]SO4\u00B7H2O",
                                 "C254H377N65O75S6"};

// The input file of `lines` formulas, written once per size.
std::string input_file(long lines) {
  const std::string path = "/tmp/stoich_bench_mixed_" + std::to_string(lines) + ".txt";
  if (access(path.c_str(), R_OK) == 0) return path;
  const std::string partial = path + ".part";
  FILE* f = std::fopen(partial.c_str(), "w");
  std::mt19937 random(12345);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kFormulas) - 1);
  for (long i = 0; i < lines; ++i) {
    std::fputs(kFormulas[pick(random)], f);
    std::fputc('\n', f);
  }
  std::fclose(f);
  std::rename(partial.c_str(), path.c_str());
  return path;
}

void BM_StoichMass(benchmark::State& state) {
  const long lines = state.range(0);
  const bool json = state.range(1) != 0;
  const char* const peer = std::getenv("STOICH_PEER");
  const bool of_peer = state.range(2) != 0;
  if (of_peer && (peer == nullptr || *peer == '\0')) {
    state.SkipWithError("no STOICH_PEER");
    return;
  }
  const char* const exe = of_peer ? peer : STOICH_EXE;
  const std::string path = input_file(lines);
  long peak_kib = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      const int in = open(path.c_str(), O_RDONLY);
      const int out = open("/dev/null", O_WRONLY);
      dup2(in, STDIN_FILENO);
      dup2(out, STDOUT_FILENO);
      if (json) {
        execl(exe, exe, "mass", "--json", "-", static_cast<char*>(nullptr));
      } else {
        execl(exe, exe, "mass", "-", static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("stoich failed");
    peak_kib = usage.ru_maxrss;
  }
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_rss_KiB"] = static_cast<double>(peak_kib);
}

}  // namespace

BENCHMARK(BM_StoichMass)
    ->ArgsProduct({{1000000, 10000000}, {0, 1}, {0, 1}})
    ->ArgNames({"lines", "json", "peer"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
