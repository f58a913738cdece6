// runner: plays the game's content. See options.h for the command line.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "apps/runner/autoplayer.h"
#include "apps/runner/check.h"
#include "apps/runner/content_set.h"
#include "apps/runner/content_watch.h"
#include "apps/runner/exit_status.h"
#include "apps/runner/game_types.h"
#include "apps/runner/options.h"
#include "apps/runner/replay.h"
#include "apps/runner/state_hash.h"
#include "apps/runner/types_listing.h"
#include "framework/core/systems_handler.h"
#include "framework/storage/app_data_folder.h"
#include "framework/storage/encryption_settings.h"
#include "framework/storage/storage_system.h"
#include "framework/variables/variable.h"
#include "platform/app/application.h"
#include "platform/app/sdl_window.h"
#include "platform/app/window_backend.h"
#include "platform/app/window_pointer_input.h"
#include "platform/assets/content_loader.h"
#include "platform/core/console.h"
#include "platform/core/message_text.h"
#include "platform/core/random.h"
#include "platform/core/trace.h"
#include "platform/io/data_folder.h"
#include "platform/io/files.h"
#include "platform/physics/physics_settings.h"
#include "platform/render/pixel_image.h"
#include "platform/ui/pointer_driver.h"
#include "platform/ui/ui_event_system.h"

int main(int argc, char** argv) {
  using runner::kBadContent;
  using runner::kFailed;
  std::string error;
  auto options = runner::ParseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "runner: %s\n(runner --help lists the options)\n", error.c_str());
    return kBadContent;
  }
  if (options->help) {
    std::fputs(runner::Usage().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("runner %s\n", runner::Version());
    return 0;
  }
  runner::RegisterGameTypes();
  if (options->listTypes) return runner::ListTypes();
  if (options->writeSchema) return runner::WriteSchema(options->schemaFile);
  // The shipped content, then each --content folder over it.
  const auto layers = options->checkDir
                          ? runner::LayersOf({*options->checkDir}, false)
                          : runner::LayersOf(options->contentDirs, !options->noShippedContent);
  if (options->check) return runner::CheckContent(layers);

  // A replay brings its seed and ends at the recorded last frame.
  std::optional<runner::Recording> recording;
  if (options->replay) {
    recording = runner::ReadRecording(*options->replay, error);
    if (!recording) {
      std::fprintf(stderr, "runner: --replay: %s\n", error.c_str());
      return kBadContent;
    }
    options->seed = recording->seed;
    if (recording->endFrame) options->frames = *recording->endFrame;
  }

  auto content = std::make_unique<runner::LoadedContent>();
  if (runner::LoadOptionsContent(*content, *options, false).errors) return kBadContent;

  // Every log line of the game goes to standard output, whatever its
  // severity, one line per call; the runner's own messages go to standard error.
  engine::Console::SetSinks({std::make_shared<engine::TerminalSink>(stdout, stdout)});
  if (options->trace)
    engine::Trace::SetSink([](std::string_view line) {
      std::fwrite(line.data(), 1, line.size(), stderr);
      std::fputc('\n', stderr);
    });
  // A save that fails is logged with the rest; it is also said on standard
  // error, so that a player who only watches the terminal's errors sees it.
  for (auto* storage : content->assets.FindAll<StorageSystem>())
    storage->onSaveFailed.Add({nullptr, storage, [storage](std::string_view reason) {
                                 std::fprintf(stderr, "runner: progress not saved (%s): %.*s\n",
                                              storage->fileName.c_str(),
                                              static_cast<int>(reason.size()), reason.data());
                               }});
  if (options->seed) engine::Random::Shared().Seed(*options->seed);
  if (options->dataDir)
    MIRN::Systems::Storage::AppDataFolder::Set(engine::io::DataFolder(*options->dataDir));
  if (auto keys = MIRN::Systems::Storage::EncryptionSettings::InstallFrom(content->assets);
      !keys.ok) {
    std::fprintf(stderr, "runner: bad settings: %s\n", keys.message.c_str());
    return kBadContent;
  }

  // --set NAME=VALUE: every name must be a variable and every value must parse.
  using MIRN::Systems::Core::ReactiveVariables::Variable;
  std::vector<std::pair<Variable*, std::string>> sets;
  for (auto& [name, value] : options->sets) {
    auto* variable = content->assets.Find<Variable>(name);
    if (!variable) {
      std::vector<std::string> names;
      for (auto* v : content->assets.FindAll<Variable>()) names.push_back(v->name());
      std::fprintf(stderr, "runner: --set: no variable named %s%s\n",
                   engine::QuoteName(name).c_str(), engine::Suggest(name, names).c_str());
      return kBadContent;
    }
    if (!variable->AcceptsText(value)) {
      std::fprintf(stderr, "runner: --set: \"%s\" is not a value for %s\n", value.c_str(),
                   name.c_str());
      return kBadContent;
    }
    sets.emplace_back(variable, value);
  }

  if (options->screenshot) {
    std::filesystem::path folder = std::filesystem::path(*options->screenshot).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
      std::fprintf(stderr, "runner: --screenshot: there is no folder \"%s\"\n",
                   folder.string().c_str());
      return kBadContent;
    }
  }

  runner::Recorder recorder;
  if (options->record &&
      !recorder.Open(*options->record, options->seed.value_or(engine::Random::kDefaultSeed),
                     error)) {
    std::fprintf(stderr, "runner: --record: %s\n", error.c_str());
    return kBadContent;
  }

  // The window, unless --headless; without a display the same frames run
  // headless.
  std::unique_ptr<engine::WindowBackend> window;
  if (!options->headless) {
    std::string whyNot;
    window = engine::SdlWindow::Open({}, whyNot);
    if (!window) std::fprintf(stderr, "runner: no window (%s); running headless\n", whyNot.c_str());
  }
  if (window && !window->renderer().fontMetrics())
    std::fputs(
        "runner: no font for the texts (fontconfig finds none); install one, such as "
        "Debian's fonts-dejavu-core\n",
        stderr);
  if (!window) window = std::make_unique<engine::HeadlessWindow>();
  if (options->screenshot && !window->hasWindow()) {
    std::fputs("runner: --screenshot needs a window, and none could be opened\n", stderr);
    return kBadContent;
  }

  // The game plays through the system's sound output. Without a window it
  // plays through OpenAL's null driver (unless the caller picked another,
  // such as the wave writer), which keeps the timing of a played run.
  if (!window->hasWindow()) setenv("ALSOFT_DRIVERS", "null", 0);
  engine::EngineSettings settings{.audio = {.output = engine::AudioDeviceSettings::Output::Device}};
  // The content's physics settings (step rate, gravity, layer matrix), if any.
  if (auto found = content->assets.FindAll<engine::PhysicsSettingsAsset>(); !found.empty())
    settings.physics = found.front()->settings();
  engine::Engine engine(settings);
  content->assets.SetEngine(&engine);
  engine::Application app(engine);
  engine::Application::InstallSignalHandlers();
  // The display takes the window's size and font before the scene is made,
  // so that texts are laid out with the real font from the start.
  app.UseWindow(*window);
  engine::Trace::SetFrameSource([&engine]() -> uint64_t { return engine.clock().frameCount(); });

  // Writes from the command line happen once start-up is over, so that the
  // saved values they replace have been loaded: at the start of the frame
  // after every systems handler raised its all-handled event.
  using MIRN::Systems::Core::Handler::SystemsHandler;
  auto handlers = content->assets.FindAll<SystemsHandler>();
  size_t handlersDone = 0;
  for (auto* handler : handlers)
    if (auto* done = handler->onAllSystemsHandled())
      done->Subscribe({nullptr, handler, [&handlersDone] { ++handlersDone; }});
  bool setsApplied = sets.empty();
  engine.AddStage(engine::FrameStage::Input, [&] {
    if (setsApplied || handlersDone < handlers.size()) return;
    setsApplied = true;
    for (auto& [variable, value] : sets)
      if (!variable->WriteFromText(value))
        std::fprintf(stderr, "runner: --set: \"%s\" is not a value for %s\n", value.c_str(),
                     variable->name().c_str());
  });

  // The pointer's way into the UI: the content's own event system, when it
  // authors one, or else one the app owns across reloads.
  content->assets.EnableAll();
  content->loader.InstantiateScene(engine.scene());
  engine::Entity* input = nullptr;  // the app's own
  auto eventSystem = [&]() -> engine::ui::UiEventSystem* {
    if (auto* authored = engine.scene().FindFirstActive<engine::ui::UiEventSystem>())
      return authored;
    input = engine.scene().CreateEntity("EventSystem");
    engine.scene().DontDestroyOnLoad(input);
    return input->AddComponent<engine::ui::UiEventSystem>();
  };
  engine::ui::UiEventSystem* events = eventSystem();
  // Taps from the command line are pixels of a 1080 x 1920 screen, origin at
  // the top left as in a screenshot.
  engine::ui::PointerDriver pointer(*events, {1080, 1920}, engine::ui::ScreenOrigin::TopLeft);
  if (options->record) recorder.Watch(*events, engine);

  // The mouse (left button) or a finger on the window is the pointer.
  std::optional<engine::WindowPointerInput> windowPointer;
  if (window->hasWindow()) {
    windowPointer.emplace(*events, window->windowSize(), window->drawableSize());
    app.SetWindowInputHandler([&](const engine::WindowEvent& e) {
      // A replay plays the recorded pointer and back presses alone.
      if (!recording || !(e.isPointer() || e.kind == engine::WindowEvent::Kind::Back))
        windowPointer->Handle(e);
    });
  }
  if (options->pauseAtFrame) app.At(*options->pauseAtFrame, [&] { app.SetPaused(true); });
  if (options->resumeAtFrame) app.At(*options->resumeAtFrame, [&] { app.SetPaused(false); });
  for (const auto& tap : options->taps)
    app.InputAt(tap.frame, [&pointer, tap] {
      if (engine::Trace::enabled())
        engine::Trace::Write("tap " + std::to_string(static_cast<int>(tap.x)) + " " +
                             std::to_string(static_cast<int>(tap.y)));
      pointer.Tap(tap.x, tap.y);
    });

  // Keys from the command line: escape is back, as on the window.
  for (const auto& key : options->keys)
    app.InputAt(key.frame, [&events] {
      if (engine::Trace::enabled()) engine::Trace::Write("key escape");
      events->PressBack();
    });

  // The built-in player, and the count of levels played for --levels.
  std::optional<runner::AutoPlayer> autoPlayer;
  if (options->autoplay) {
    autoPlayer.emplace(engine, pointer);
    engine.AddStage(engine::FrameStage::Input, [&] { autoPlayer->Frame(); });
  }
  std::optional<runner::Playback> playback;
  if (recording) {
    playback.emplace(std::move(*recording), *events, engine);
    engine.AddStage(engine::FrameStage::Start, [&] { playback->BeforeFrame(); });
    engine.AddStage(engine::FrameStage::Input, [&] { playback->Frame(); });
  }
  runner::LevelWatch levels(engine.scene());
  if (options->levels && !levels.hasLevels())
    std::fputs("runner: --levels: this content has no level events; it runs until --frames\n",
               stderr);
  if (options->levels) {
    // Ends the run a moment after the last level's outcome; with the built-in
    // player, once it has pressed the result screen's button.
    uint64_t endedAt = 0;
    engine.AddStage(engine::FrameStage::Input, [&, endedAt]() mutable {
      if (levels.levelsEnded() < static_cast<int>(*options->levels)) return;
      const uint64_t now = engine.clock().frameCount();
      if (endedAt == 0) endedAt = now;
      const uint64_t wait = options->autoplay ? 100 : 60;
      if (now - endedAt >= wait) app.Quit();
    });
  }

  // --watch: the content is loaded again when a file of it changes.
  std::optional<runner::ContentWatch> watch;
  if (options->watch) {
    watch.emplace(*options, engine, content, std::vector<engine::Entity*>{input});
    watch->beforeRebuild = [&] {
      setsApplied = true;  // the values they wrote are kept, by name
      autoPlayer.reset();
    };
    watch->afterRebuild = [&] {
      // A content-authored event system was made again with the scene.
      if (!input) {
        events = eventSystem();
        if (input) watch->KeepAppEntity(input);
        pointer.Retarget(*events);
        if (windowPointer) windowPointer->Retarget(*events);
      }
      levels.Listen(engine.scene());
      if (options->autoplay) autoPlayer.emplace(engine, pointer);
    };
    engine.AddStage(engine::FrameStage::Input, [&] { watch->Frame(); });
  }

  app.Run(options->frames);
  if (options->levels || options->autoplay)
    std::printf("runner: %d levels completed, %d failed\n", levels.completed(), levels.failed());
  engine::PixelImage lastFrame;
  const bool haveFrame = options->screenshot && window->renderer().ReadLastFrame(lastFrame);
  app.Quit();
  int status = 0;
  if (options->record || playback) {
    const std::string hash = runner::StateHash(content->assets);
    std::printf("runner: state hash %s\n", hash.c_str());
    if (options->record && !recorder.Finish(engine.clock().frameCount(), hash, error)) {
      std::fprintf(stderr, "runner: --record: %s\n", error.c_str());
      status = kFailed;
    }
    if (playback && !playback->recording().endHash.empty() &&
        playback->recording().endHash != hash) {
      std::fprintf(stderr,
                   "runner: --replay: the run ended in another state than the recorded one (%s)\n",
                   playback->recording().endHash.c_str());
      status = kFailed;
    }
  }
  content->assets.DisableAll();

  if (options->screenshot) {
    if (!haveFrame) {
      std::fputs("runner: --screenshot: no frame was drawn\n", stderr);
      return kFailed;
    }
    if (auto written =
            engine::io::WriteWholeFileAtomic(*options->screenshot, engine::EncodePng(lastFrame));
        !written) {
      std::fprintf(stderr, "runner: --screenshot: %s\n", written.message.c_str());
      return kFailed;
    }
  }
  return status;
}
