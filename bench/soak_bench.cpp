// Resident memory of a long game: the runner of this build plays 1,000
// levels headless with the built-in player, in a child process, and the
// benchmark reads the child's peak resident set (VmHWM from /proc while it
// plays on) after 100 levels ended and after all 1,000. Whatever a level
// leaves behind (entities, subscriptions, pooled objects, log or trace
// buffers) shows as growth between the two. Both come from the child's own
// /proc entry: the ru_maxrss of its exit status is not the runner's alone
// (in a whole benchmark run it gave 796 MB for a runner whose VmHWM stayed
// at 33 MB), since a spawned child starts out in this process's memory.
//
// Counters: rss_100_kb, rss_1000_kb, and rss_growth, their ratio (goal
// soak_memory_growth: at most 1.05). One run of about three minutes;
// the time is the child's wall time (the machine's load shows in it).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

extern char** environ;

namespace {

constexpr int kEarly = 100;
constexpr int kLevels = 1000;

// The peak resident set of a live process, in kB (0 when it cannot be read).
long PeakResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// A level ended when the built-in player answered its result screen.
bool EndsALevel(const std::string& line) {
  return line.find("] autoplay tap continue") != std::string::npos ||
         line.find("] autoplay tap try again") != std::string::npos;
}

void BM_AutoplayMemory1000Levels(benchmark::State& state) {
  char folder[] = "/tmp/bench-soak-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("cannot make a data folder");
    return;
  }
  const std::string levels = std::to_string(kLevels);
  const std::string frames = std::to_string(kLevels * 5000);
  std::vector<std::string> args = {RUNNER_BIN, "--headless", "--autoplay", "--levels",
                                   levels,     "--frames",   frames,       "--seed",
                                   "11",       "--trace",    "--data-dir", folder};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  long early = 0, peak = 0;
  int ended = 0;
  bool failed = false;
  for (auto _ : state) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
      state.SkipWithError("cannot make a pipe");
      break;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
      close(pipeFds[0]);
      state.SkipWithError("cannot start the runner");
      break;
    }
    // The trace, line by line; the peak is read while the child plays on.
    std::FILE* trace = fdopen(pipeFds[0], "r");
    std::string line;
    for (int c; (c = std::fgetc(trace)) != EOF;) {
      if (c != '\n') {
        line += static_cast<char>(c);
        continue;
      }
      if (EndsALevel(line)) {
        ++ended;
        if (ended == kEarly) early = PeakResidentKb(child);
        if (ended == kLevels) peak = PeakResidentKb(child);
      }
      line.clear();
    }
    std::fclose(trace);
    int status = 0;
    waitpid(child, &status, 0);
    failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  }
  std::filesystem::remove_all(folder);
  if (failed || ended != kLevels || early == 0 || peak == 0) {
    state.SkipWithError(
        ("the runner failed or ended " + std::to_string(ended) + " levels, not " + levels).c_str());
    return;
  }
  state.counters["rss_100_kb"] = static_cast<double>(early);
  state.counters["rss_1000_kb"] = static_cast<double>(peak);
  state.counters["rss_growth"] = static_cast<double>(peak) / static_cast<double>(early);
}
BENCHMARK(BM_AutoplayMemory1000Levels)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
