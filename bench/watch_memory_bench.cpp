// Memory of a long --watch session: the shipped content reloaded 2,000
// times, as --watch does on a change, with the sound output on (OpenAL's null
// driver, so clips are uploaded to buffers as in a played run). Whatever a
// reload leaves behind (buffers, assets, subscriptions) shows as growth of
// the peak resident set between reload 200 and reload 2,000.
//
// The reloads run in a fresh process (this executable again, with
// WATCH_MEMORY_CHILD set), so that the peak is the reloads' alone and not
// that of the benchmarks run before. Counters: rss_200_kb, rss_2000_kb and
// rss_growth, their ratio (goal watch_reload_memory_growth: at most 1.05).
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "apps/tools/content_watch.h"
#include "bench/support/child_run.h"
#include "framework/storage/app_data_folder.h"
#include "game/registration/game_types.h"
#include "platform/core/console.h"
#include "platform/engine/engine.h"
#include "platform/io/data_folder.h"

namespace {

constexpr int kEarly = 200;
constexpr int kReloads = 2000;
constexpr const char* kChildVariable = "WATCH_MEMORY_CHILD";

long PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// The reloads themselves; prints "EARLY_KB PEAK_KB" or nothing on failure.
void BM_WatchReloadMemoryChild(benchmark::State& state) {
  for (auto _ : state) {
    runner::RegisterGameTypes();
    engine::Console::SetSinks({});
    std::string data = (std::filesystem::temp_directory_path() / "watch-bench-XXXXXX").string();
    if (!mkdtemp(data.data())) return;
    MIRN::Systems::Storage::AppDataFolder::Set(engine::io::DataFolder(data));
    const runner::ContentSources sources{{RUNNER_CONTENT_DIR}, false};
    long early = 0, peak = 0;
    {
      engine::EngineSettings settings{
          .audio = {.output = engine::AudioDeviceSettings::Output::Silent}};
      auto engine = std::make_unique<engine::Engine>(settings);
      auto content = std::make_unique<runner::LoadedContent>();
      if (runner::LoadSourcesContent(*content, sources, false).errors) return;
      content->assets.SetEngine(engine.get());
      content->assets.EnableAll();
      content->loader.InstantiateScene(engine->scene());
      for (int frame = 0; frame < 30; ++frame) engine->Tick();
      {
        runner::ContentWatch watch(sources, *engine, content);
        watch.tellStandardError = false;
        for (int reload = 1; reload <= kReloads; ++reload) {
          if (!watch.Reload()) return;
          // A few frames, so that the new content's sounds start and play.
          for (int frame = 0; frame < 3; ++frame) {
            engine->Tick();
            watch.Frame();
          }
          if (reload == kEarly) early = PeakResidentKb();
        }
        peak = PeakResidentKb();
      }
      content->assets.DisableAll();
      engine.reset();
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    std::printf("watch-memory %ld %ld\n", early, peak);
    std::fflush(stdout);
  }
}

[[maybe_unused]] const bool childRegistered =
    std::getenv(kChildVariable) &&
    benchmark::RegisterBenchmark("BM_WatchReloadMemoryChild", BM_WatchReloadMemoryChild)
        ->Iterations(1);

void BM_WatchReloadMemory2000(benchmark::State& state) {
  long early = 0, peak = 0;
  for (auto _ : state) {
    const bool started = bench::RunSelfAsChild(
        "^BM_WatchReloadMemoryChild/", {std::string(kChildVariable) + "=1", "ALSOFT_DRIVERS=null"},
        [&](const char* line) { std::sscanf(line, "watch-memory %ld %ld", &early, &peak); });
    if (!started) {
      state.SkipWithError("cannot start the reloading process");
      return;
    }
  }
  if (early <= 0 || peak <= 0) {
    state.SkipWithError("the reloads failed or were refused");
    return;
  }
  state.counters["rss_200_kb"] = static_cast<double>(early);
  state.counters["rss_2000_kb"] = static_cast<double>(peak);
  state.counters["rss_growth"] = static_cast<double>(peak) / static_cast<double>(early);
}
BENCHMARK(BM_WatchReloadMemory2000)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
