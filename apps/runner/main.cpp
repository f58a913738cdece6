// runner: plays the game's content. See options.h for the command line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "apps/runner/autoplayer.h"
#include "apps/runner/embedded_content.h"
#include "apps/runner/game_types.h"
#include "apps/runner/options.h"
#include "framework/core/systems_handler.h"
#include "framework/storage/app_data_folder.h"
#include "framework/storage/encryption_settings.h"
#include "framework/variables/variable.h"
#include "platform/app/application.h"
#include "platform/app/sdl_window.h"
#include "platform/app/window_backend.h"
#include "platform/app/window_pointer_input.h"
#include "platform/assets/content_loader.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/console.h"
#include "platform/core/random.h"
#include "platform/core/trace.h"
#include "platform/io/data_folder.h"
#include "platform/io/files.h"
#include "platform/physics/physics_settings.h"
#include "platform/render/pixel_image.h"
#include "platform/ui/pointer_driver.h"
#include "platform/ui/ui_event_system.h"

namespace {

constexpr int kBadContent = 2;
constexpr int kFailed = 1;

struct LoadedContent {
  engine::AssetDatabase assets;
  engine::ContentLoader loader{assets};
  engine::ContentReport report;
};

// Decodes the sound files that the content's clips name: from the content
// folder, or, for the shipped content, from the bytes built into the runner.
void LoadClipFiles(LoadedContent& content, const std::optional<std::filesystem::path>& folder) {
  if (folder) {
    engine::LoadAudioClipFiles(content.assets, *folder, content.report);
    return;
  }
  const auto embedded = runner::EmbeddedSoundFiles();
  for (engine::AudioClip* clip : content.assets.FindAll<engine::AudioClip>()) {
    if (clip->file().empty()) continue;  // its Validate reports it
    const std::string file =
        std::filesystem::path(clip->file()).lexically_normal().generic_string();
    auto it = std::find_if(embedded.begin(), embedded.end(),
                           [&](const runner::EmbeddedFile& f) { return f.name == file; });
    std::string error = "is not part of the shipped content";
    if (it == embedded.end() || !clip->LoadFromMemory(it->bytes, error))
      content.report.Error(clip->name(), "AudioClip \"" + clip->name() + "\": the sound file \"" +
                                             clip->file() + "\" " + error);
  }
}

// Loads and checks content, with the clips' sound files; prints errors (and,
// when asked, warnings) on standard error. False when the content must be
// refused.
bool Load(LoadedContent& content, const std::vector<engine::ContentFile>& files, bool showWarnings,
          const std::optional<std::filesystem::path>& folder) {
  try {
    content.loader.Load(files);
  } catch (const engine::ContentError& e) {
    std::fprintf(stderr, "runner: bad content: %s\n", e.what());
    return false;
  }
  LoadClipFiles(content, folder);
  content.loader.Validate(content.report);
  for (auto& entry : content.report.entries()) {
    if (!entry.error && !showWarnings) continue;
    std::fprintf(stderr, "runner: %s: %s: %s\n", entry.error ? "error" : "warning",
                 entry.where.c_str(), entry.message.c_str());
  }
  return !content.report.hasErrors();
}

// Whether a clip of the loaded content names `file` (a path relative to the
// content folder): such a sound file is read with its clip.
bool NamedByAClip(const engine::AssetDatabase& assets, const std::string& file) {
  for (const engine::AudioClip* clip : assets.FindAll<engine::AudioClip>())
    if (!clip->file().empty() &&
        std::filesystem::path(clip->file()).lexically_normal().generic_string() == file)
      return true;
  return false;
}

int Check(const std::string& dir) {
  std::vector<engine::ContentFile> files;
  std::vector<std::string> ignored;
  try {
    files = engine::ContentLoader::ReadFolder(dir, &ignored);
  } catch (const engine::ContentError& e) {
    std::fprintf(stderr, "runner: bad content: %s\n", e.what());
    return kBadContent;
  }
  LoadedContent content;
  const bool good = Load(content, files, true, dir);
  for (auto& name : ignored) {
    if (NamedByAClip(content.assets, name)) continue;
    const std::string extension = std::filesystem::path(name).extension().string();
    if (extension == ".wav" || extension == ".ogg")
      std::fprintf(stderr, "runner: warning: %s: no AudioClip names this sound file\n",
                   name.c_str());
    else
      std::fprintf(stderr, "runner: warning: %s: not read (content files end in .json)\n",
                   name.c_str());
  }
  if (!good) return kBadContent;
  std::fprintf(stderr, "runner: %s: %zu files, content is good\n", dir.c_str(), files.size());
  return 0;
}

// Prints every type content may name, with its fields and operations, for
// the people who author content.
int ListTypes() {
  const char* kinds[] = {"asset", "entity", "component", "record", "other"};
  for (const engine::TypeInfo* type : engine::TypeRegistry::Global().All()) {
    if (!type->CanCreate() && type->kind() != engine::TypeKind::Record) continue;
    std::printf("%s (%s%s%s)\n", type->name().c_str(), kinds[static_cast<int>(type->kind())],
                type->menuPath().empty() ? "" : ", menu ", type->menuPath().c_str());
    for (const engine::FieldInfo* field : type->AllFields())
      std::printf("  %s: %s\n", field->name.c_str(), field->valueDescription().c_str());
    for (const engine::MethodInfo* method : type->AllMethods())
      std::printf("  %s(%s)\n", method->name.c_str(), method->argDescription().c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = runner::ParseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "runner: %s\n%s", error.c_str(), runner::Usage());
    return kBadContent;
  }
  if (options->help) {
    std::fputs(runner::Usage(), stdout);
    return 0;
  }
  runner::RegisterGameTypes();
  if (options->listTypes) return ListTypes();
  if (options->checkDir) return Check(*options->checkDir);

  std::vector<engine::ContentFile> files;
  try {
    files = options->contentDir ? engine::ContentLoader::ReadFolder(*options->contentDir)
                                : runner::EmbeddedContent();
  } catch (const engine::ContentError& e) {
    std::fprintf(stderr, "runner: bad content: %s\n", e.what());
    return kBadContent;
  }
  auto content = std::make_unique<LoadedContent>();
  if (!Load(*content, files, false, options->contentDir)) return kBadContent;

  // Every log line of the game goes to standard output, whatever its
  // severity, one line per call; the runner's own messages go to standard error.
  engine::Console::SetSinks({std::make_shared<engine::TerminalSink>(stdout, stdout)});
  if (options->trace)
    engine::Trace::SetSink([](std::string_view line) {
      std::fwrite(line.data(), 1, line.size(), stderr);
      std::fputc('\n', stderr);
    });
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
      std::fprintf(stderr, "runner: --set: no variable named \"%s\"\n", name.c_str());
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

  // The window, unless --headless; without a display the same frames run
  // headless.
  std::unique_ptr<engine::WindowBackend> window;
  if (!options->headless) {
    std::string whyNot;
    window = engine::SdlWindow::Open({}, whyNot);
    if (!window) std::fprintf(stderr, "runner: no window (%s); running headless\n", whyNot.c_str());
  }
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

  // The pointer's way into the UI, owned by the app; content may author its
  // own event system instead.
  content->assets.EnableAll();
  content->loader.InstantiateScene(engine.scene());
  auto* events = engine.scene().FindFirstActive<engine::ui::UiEventSystem>();
  if (!events) {
    engine::Entity* input = engine.scene().CreateEntity("EventSystem");
    engine.scene().DontDestroyOnLoad(input);
    events = input->AddComponent<engine::ui::UiEventSystem>();
  }
  // Taps from the command line are pixels of a 1080 x 1920 screen, origin at
  // the top left as in a screenshot.
  engine::ui::PointerDriver pointer(*events, {1080, 1920}, engine::ui::ScreenOrigin::TopLeft);

  // The mouse (left button) or a finger on the window is the pointer.
  std::optional<engine::WindowPointerInput> windowPointer;
  if (window->hasWindow()) {
    windowPointer.emplace(*events, window->windowSize(), window->drawableSize());
    app.SetWindowInputHandler([&](const engine::WindowEvent& e) { windowPointer->Handle(e); });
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

  // The built-in player, and the count of levels played for --levels.
  std::optional<runner::AutoPlayer> autoPlayer;
  if (options->autoplay) {
    autoPlayer.emplace(engine, pointer);
    engine.AddStage(engine::FrameStage::Input, [&] { autoPlayer->Frame(); });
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

  app.Run(options->frames);
  if (options->levels || options->autoplay)
    std::printf("runner: %d levels completed, %d failed\n", levels.completed(), levels.failed());
  engine::PixelImage lastFrame;
  const bool haveFrame = options->screenshot && window->renderer().ReadLastFrame(lastFrame);
  app.Quit();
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
  return 0;
}
