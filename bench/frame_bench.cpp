// The cost of a played frame against the length of the level. The shipped
// content runs as the runner runs it headless (engine, content, scene, the
// null renderer that builds the draw lists a window would draw), with every
// level's course made `segments` long. Far segments are out of the camera's
// view, so a frame should cost the same whatever the level's length.
//
//   BM_IdleFrame/N      a frame of the first level before anyone presses:
//                       the course stands still at its start
//   BM_AutoplayFrame/N  a frame while the built-in player runs the level and
//                       steers; counter planner_share: the share of the
//                       frame's CPU time spent in the player's decision (its
//                       lane plan), up to the pointer input it gives;
//                       player_input_share: the share spent handling that
//                       input (the UI's hit tests and drags, as for a finger)
//
// Setting up (loading the content, laying out a long course) is not timed.
// The autoplayed frames are counted so that the level does not end inside the
// timed loop (a level's end and the next level's copy are not a played frame):
// the benchmark fails if it does.
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "apps/tools/autoplayer.h"
#include "apps/tools/content_set.h"
#include "apps/tools/level_watch.h"
#include "framework/storage/app_data_folder.h"
#include "game/obstacles/course.h"
#include "game/registration/game_types.h"
#include "platform/app/application.h"
#include "platform/app/window_backend.h"
#include "platform/assets/entity_template.h"
#include "platform/core/console.h"
#include "platform/engine/engine.h"
#include "platform/io/data_folder.h"
#include "platform/physics/physics_settings.h"
#include "platform/ui/pointer_driver.h"
#include "platform/ui/ui_event_system.h"

namespace {

using mirn_project_base::mirn_game::Scripts::Obstacles::ObstacleGenerator;

// Frames of the autoplayed loop: ten seconds of play, well inside a course
// of 20 segments at the first level's speed.
constexpr int kAutoplayFrames = 600;
// Frames before timing: start-up, the level's first frames and, with the
// player, its press and the first steps of its run.
constexpr int kWarmUpFrames = 90;

// CPU time of the calling thread: the share is of the work done, whatever
// else the machine runs meanwhile (the goals use CPU time too).
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Setting {
  Setting() {
    runner::RegisterGameTypes();
    engine::Console::SetSinks({});
    std::string pattern = (std::filesystem::temp_directory_path() / "frame-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) data = pattern;
    MIRN::Systems::Storage::AppDataFolder::Set(engine::io::DataFolder(data));
  }
  ~Setting() {
    engine::Console::ResetSinks();
    std::error_code ec;
    if (!data.empty()) std::filesystem::remove_all(data, ec);
  }
  std::string data;
  runner::ContentSources sources{{RUNNER_CONTENT_DIR}, false};
};

engine::EngineSettings SettingsOf(runner::LoadedContent& content) {
  engine::EngineSettings settings;
  if (auto found = content.assets.FindAll<engine::PhysicsSettingsAsset>(); !found.empty())
    settings.physics = found.front()->settings();
  return settings;
}

// The shipped game played headless with every course `segments` long.
struct Game {
  Game(const runner::ContentSources& sources, int segments) {
    if (runner::LoadSourcesContent(*content, sources, false).errors) return;
    for (auto* level : content->assets.FindAll<engine::EntityTemplate>())
      if (engine::Entity* root = level->root())
        for (auto* course : root->GetComponentsInChildren<ObstacleGenerator>(true))
          course->_numberOfSegments = segments;
    engine = std::make_unique<engine::Engine>(SettingsOf(*content));
    content->assets.SetEngine(engine.get());
    app = std::make_unique<engine::Application>(*engine);
    app->UseWindow(window);
    content->assets.EnableAll();
    content->loader.InstantiateScene(engine->scene());
    events = engine->scene().FindFirstActive<engine::ui::UiEventSystem>();
    if (!events) {
      engine::Entity* input = engine->scene().CreateEntity("EventSystem");
      events = input->AddComponent<engine::ui::UiEventSystem>();
    }
    pointer.emplace(*events, engine::Vec2{1080, 1920}, engine::ui::ScreenOrigin::TopLeft);
    levels.emplace(*engine, content->assets);
    ok = true;
  }
  ~Game() {
    player.reset();
    levels.reset();
    pointer.reset();
    app.reset();
    if (content) content->assets.DisableAll();
    engine.reset();  // the scene goes before the assets its components name
  }
  void Play() {
    player.emplace(*engine, *pointer);
    // The decision ends where its pointer input reaches the event system:
    // what that input then makes the game do is the game's cost, as a
    // finger's would be.
    events->SetInputObserver([this](const engine::ui::PointerInput&) {
      if (inputAt < 0) inputAt = ThreadSeconds();
    });
    engine->AddStage(engine::FrameStage::Input, [this] {
      inputAt = -1;
      const double start = ThreadSeconds();
      player->Frame();
      const double end = ThreadSeconds();
      playerSeconds += (inputAt >= 0 ? inputAt : end) - start;
      inputSeconds += inputAt >= 0 ? end - inputAt : 0;
    });
  }

  engine::HeadlessWindow window;
  std::unique_ptr<runner::LoadedContent> content = std::make_unique<runner::LoadedContent>();
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::Application> app;
  engine::ui::UiEventSystem* events = nullptr;
  std::optional<engine::ui::PointerDriver> pointer;
  std::optional<runner::LevelWatch> levels;
  std::optional<runner::AutoPlayer> player;
  double playerSeconds = 0;  // CPU time of this thread in the player's decisions
  double inputSeconds = 0;   // ... and in the input they gave, as the game handled it
  double inputAt = -1;
  bool ok = false;
};

void BM_IdleFrame(benchmark::State& state) {
  Setting setting;
  Game game(setting.sources, static_cast<int>(state.range(0)));
  if (!game.ok) {
    state.SkipWithError("the shipped content did not load");
    return;
  }
  game.engine->Tick(kWarmUpFrames);
  for (auto _ : state) {
    game.engine->Tick();
    benchmark::ClobberMemory();
  }
  if (game.levels->levelsEnded() != 0) state.SkipWithError("a level ended while idle");
}
BENCHMARK(BM_IdleFrame)->Arg(20)->Arg(320)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_AutoplayFrame(benchmark::State& state) {
  Setting setting;
  Game game(setting.sources, static_cast<int>(state.range(0)));
  if (!game.ok) {
    state.SkipWithError("the shipped content did not load");
    return;
  }
  game.Play();
  game.engine->Tick(kWarmUpFrames);
  game.playerSeconds = game.inputSeconds = 0;
  const double start = ThreadSeconds();
  for (auto _ : state) {
    game.engine->Tick();
    benchmark::ClobberMemory();
  }
  const double whole = ThreadSeconds() - start;
  if (game.levels->levelsEnded() != 0) {
    state.SkipWithError("the level ended inside the timed frames");
    return;
  }
  state.counters["planner_share"] = game.playerSeconds / whole;
  state.counters["player_input_share"] = game.inputSeconds / whole;
}
BENCHMARK(BM_AutoplayFrame)
    ->Arg(20)
    ->Arg(1000)
    ->Iterations(kAutoplayFrames)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
