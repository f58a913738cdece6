// Saves of a played game: the runner of this build plays 20 levels headless
// with the built-in player, in a child process that preloads a library
// counting its fsyncs on the main (frame) thread and on other threads, and
// its renames onto data.pv, one per save written (bench/preload).
//
// Counters: saves (goal saves_per_20_levels: at most 40), frame_thread_fsyncs
// (goal frame_thread_fsyncs: 0) and other_thread_fsyncs. One run; the time
// is the child's wall time.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

extern char** environ;

namespace {

void BM_Saves20Levels(benchmark::State& state) {
  char folder[] = "/tmp/bench-saves-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("cannot make a data folder");
    return;
  }
  const std::string counts = std::string(folder) + "/counts";
  const std::string data = std::string(folder) + "/data";
  std::vector<std::string> args = {RUNNER_BIN, "--headless", "--autoplay", "--levels",
                                   "20",       "--frames",   "200000",     "--seed",
                                   "11",       "--data-dir", data};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e) variables.emplace_back(*e);
  variables.push_back(std::string("LD_PRELOAD=") + FSYNC_COUNTER_LIB);
  variables.push_back("FSYNC_COUNT_FILE=" + counts);
  std::vector<char*> envp;
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  long mainFsyncs = -1, otherFsyncs = -1, saves = -1;
  bool failed = false;
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      state.SkipWithError("cannot start the runner");
      break;
    }
    int status = 0;
    waitpid(child, &status, 0);
    failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    std::ifstream in(counts);
    in >> mainFsyncs >> otherFsyncs >> saves;
  }
  std::filesystem::remove_all(folder);
  if (failed || saves < 0) {
    state.SkipWithError("the runner failed or counted nothing");
    return;
  }
  state.counters["saves"] = static_cast<double>(saves);
  state.counters["frame_thread_fsyncs"] = static_cast<double>(mainFsyncs);
  state.counters["other_thread_fsyncs"] = static_cast<double>(otherFsyncs);
}
BENCHMARK(BM_Saves20Levels)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
