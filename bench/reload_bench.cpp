// Reloading the shipped content under --watch against a cold load of the same
// content. The cold load is what a run does at start: make the engine, read,
// load and check the content folder, enable its assets, make its scene and
// run the first frame. The reload is what --watch does on a change: read,
// load and check the folder beside the running content, unload the running
// scene and assets, make the new ones, run a frame and give the running
// values and UI state back (and free the old content). Both read from the
// same folder; tearing a cold load down again is not timed. Console and trace
// are off, and progress goes to a temporary folder, as in the tests.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "apps/tools/content_watch.h"
#include "framework/storage/app_data_folder.h"
#include "game/registration/game_types.h"
#include "platform/core/console.h"
#include "platform/engine/engine.h"
#include "platform/io/data_folder.h"

namespace {

struct Setting {
  Setting() {
    runner::RegisterGameTypes();
    engine::Console::SetSinks({});
    std::string pattern = (std::filesystem::temp_directory_path() / "reload-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) data = pattern;
    MIRN::Systems::Storage::AppDataFolder::Set(engine::io::DataFolder(data));
    sources = {{RUNNER_CONTENT_DIR}, false};
  }
  ~Setting() {
    engine::Console::ResetSinks();
    std::error_code ec;
    if (!data.empty()) std::filesystem::remove_all(data, ec);
  }
  std::string data;
  runner::ContentSources sources;
};

// One started run: its engine and content.
struct Run {
  explicit Run(const runner::ContentSources& sources) {
    if (runner::LoadSourcesContent(*content, sources, false).errors) return;
    content->assets.SetEngine(engine.get());
    content->assets.EnableAll();
    content->loader.InstantiateScene(engine->scene());
    engine->Tick();
    ok = true;
  }
  ~Run() {
    content->assets.DisableAll();
    engine.reset();  // the scene goes before the assets its components name
  }
  std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>();
  std::unique_ptr<runner::LoadedContent> content = std::make_unique<runner::LoadedContent>();
  bool ok = false;
};

void BM_ContentColdLoad(benchmark::State& state) {
  Setting setting;
  for (auto _ : state) {
    auto run = std::make_unique<Run>(setting.sources);
    benchmark::ClobberMemory();
    state.PauseTiming();
    if (!run->ok) state.SkipWithError("the shipped content did not load");
    run.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ContentColdLoad)->Unit(benchmark::kMillisecond);

void BM_ContentReload(benchmark::State& state) {
  Setting setting;
  Run run(setting.sources);
  if (!run.ok) {
    state.SkipWithError("the shipped content did not load");
    return;
  }
  runner::ContentWatch watch(setting.sources, *run.engine, run.content);
  watch.tellStandardError = false;
  int64_t reloads = 0;
  for (auto _ : state) {
    if (watch.Reload()) ++reloads;
    run.engine->Tick();
    watch.Frame();  // gives the values back and frees the old content
    benchmark::ClobberMemory();
  }
  if (reloads != static_cast<int64_t>(state.iterations()) || watch.restoring())
    state.SkipWithError("a reload was refused or did not finish");
}
BENCHMARK(BM_ContentReload)->Unit(benchmark::kMillisecond);

}  // namespace
