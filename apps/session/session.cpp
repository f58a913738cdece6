#include "apps/session/session.h"

#include <cstdio>
#include <filesystem>

#include "apps/tools/exit_status.h"
#include "apps/tools/state_hash.h"
#include "framework/core/systems_handler.h"
#include "framework/storage/app_data_folder.h"
#include "framework/storage/encryption_settings.h"
#include "framework/storage/storage_system.h"
#include "framework/ui/localization.h"
#include "framework/variables/value_rules.h"
#include "framework/variables/variable.h"
#include "platform/app/sdl_window.h"
#include "platform/core/console.h"
#include "platform/core/message_text.h"
#include "platform/core/random.h"
#include "platform/core/trace.h"
#include "platform/io/data_folder.h"
#include "platform/io/files.h"
#include "platform/physics/physics_settings.h"

namespace runner {
namespace {

using MIRN::Systems::Core::ReactiveVariables::CommandLineValueProblem;
using MIRN::Systems::Core::ReactiveVariables::Variable;

// Taps, gestures and the built-in player speak pixels of a 1080 x 1920
// screen, origin at the top left as in a screenshot.
constexpr engine::Vec2 kReferenceScreen{1080, 1920};

void TraceLine(const std::string& line) {
  if (engine::Trace::enabled()) engine::Trace::Write(line);
}

std::string Pixels(float x, float y) {
  return std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y));
}

// What a key means, as the window reads it.
engine::ui::ControlKey ControlOf(KeyPress::Key key) {
  using Key = KeyPress::Key;
  using engine::ui::ControlKey;
  switch (key) {
    case Key::Up:
    case Key::W:
      return ControlKey::Up;
    case Key::Down:
    case Key::S:
      return ControlKey::Down;
    case Key::Left:
    case Key::A:
      return ControlKey::Left;
    case Key::Right:
    case Key::D:
      return ControlKey::Right;
    case Key::Space:
    case Key::Enter:
    case Key::Escape:
      break;
  }
  return ControlKey::Action;
}

}  // namespace

Session::Session(Options options) : options_(std::move(options)) {}

Session::~Session() {
  if (sceneMade_ && !finished_) content_->assets.DisableAll();
}

std::unique_ptr<Session> Session::Open(Options options, int& status) {
  std::unique_ptr<Session> s(new Session(std::move(options)));
  status = 0;
  if (!s->ReadReplay(status) || !s->LoadContent(status)) return nullptr;
  s->RouteMessages();
  if (!s->ApplySettings(status) || !s->CheckSets(status) || !s->CheckLanguage(status) ||
      !s->CheckScreenshotFolder(status) || !s->OpenRecorder(status) || !s->OpenWindow(status))
    return nullptr;
  s->MakeEngine();
  s->ApplySetsAfterStartUp();
  s->MakeScene();
  s->Wire();
  if (s->options_.record) s->recorder_.Watch(*s->events_, *s->engine_);
  s->ListenToWindow();
  s->AddKeyControls();
  s->ScheduleCommandLineInput();
  s->AddAutoPlayer();
  s->AddPlayback();
  s->AddLevelLimit();
  s->AddContentWatch();
  return s;
}

// A replay brings its seed and ends at the recorded last frame.
bool Session::ReadReplay(int& status) {
  if (!options_.replay) return true;
  std::string error;
  recording_ = ReadRecording(*options_.replay, error);
  if (!recording_) {
    std::fprintf(stderr, "runner: --replay: %s\n", error.c_str());
    status = kBadContent;
    return false;
  }
  options_.seed = recording_->seed;
  options_.frames = Playback::LastFrameOf(*recording_);
  if (!recording_->endFrame)
    std::fprintf(stderr,
                 "runner: --replay: \"%s\" has no end line (the run that made it did not "
                 "finish); it plays to its last input, at frame %llu, and compares no state hash\n",
                 options_.replay->c_str(), static_cast<unsigned long long>(*options_.frames));
  return true;
}

bool Session::LoadContent(int& status) {
  content_ = std::make_unique<LoadedContent>();
  if (LoadSourcesContent(*content_, options_.sources(), false).errors) {
    status = kBadContent;
    return false;
  }
  return true;
}

// Every log line of the game goes to standard output, whatever its severity,
// one line per call; the runner's own messages and the trace go to standard
// error.
void Session::RouteMessages() {
  engine::Console::SetSinks({std::make_shared<engine::TerminalSink>(stdout, stdout)});
  if (options_.trace)
    engine::Trace::SetSink([](std::string_view line) {
      std::fwrite(line.data(), 1, line.size(), stderr);
      std::fputc('\n', stderr);
    });
  // A save that fails is logged with the rest; it is also said on standard
  // error, so that a player who only watches the terminal's errors sees it.
  for (auto* storage : content_->assets.FindAll<StorageSystem>())
    storage->onSaveFailed.Add({nullptr, storage, [storage](std::string_view reason) {
                                 std::fprintf(stderr, "runner: progress not saved (%s): %.*s\n",
                                              storage->fileName.c_str(),
                                              static_cast<int>(reason.size()), reason.data());
                               }});
}

bool Session::ApplySettings(int& status) {
  if (options_.seed) engine::Random::Shared().Seed(*options_.seed);
  if (options_.dataDir)
    MIRN::Systems::Storage::AppDataFolder::Set(engine::io::DataFolder(*options_.dataDir));
  if (auto keys = MIRN::Systems::Storage::EncryptionSettings::InstallFrom(content_->assets);
      !keys.ok) {
    std::fprintf(stderr, "runner: bad settings: %s\n", keys.message.c_str());
    status = kBadContent;
    return false;
  }
  return true;
}

// --lang CODE: a language one of the content's string tables is in; it is
// written to the language setting with the --set writes.
bool Session::CheckLanguage(int& status) {
  if (!options_.language) return true;
  using MIRN::Systems::UI::Localization;
  auto localizations = content_->assets.FindAll<Localization>();
  std::vector<std::string> codes;
  for (auto* l : localizations)
    for (auto& table : l->_tables)
      if (table) codes.push_back(table->language());
  Localization* target = nullptr;
  for (auto* l : localizations)
    if (l->TableFor(*options_.language) && l->_language) target = l;
  if (!target) {
    std::string known;
    for (auto& c : codes) known += (known.empty() ? "" : ", ") + c;
    std::fprintf(stderr, "runner: --lang: no string table is in \"%s\" (%s)\n",
                 options_.language->c_str(),
                 known.empty() ? "the content has no languages" : ("languages: " + known).c_str());
    status = kBadContent;
    return false;
  }
  sets_.emplace_back(target->_language.get(), *options_.language);
  setsApplied_ = false;
  return true;
}

// --set NAME=VALUE: every name must be a variable and every value must parse.
bool Session::CheckSets(int& status) {
  for (auto& [name, value] : options_.sets) {
    auto* variable = content_->assets.Find<Variable>(name);
    if (!variable) {
      std::vector<std::string> names;
      for (auto* v : content_->assets.FindAll<Variable>()) names.push_back(v->name());
      std::fprintf(stderr, "runner: --set: no variable named %s%s\n",
                   engine::QuoteName(name).c_str(), engine::Suggest(name, names).c_str());
      status = kBadContent;
      return false;
    }
    // A text that is no value of the variable, or one out of its range, is
    // refused before anything runs.
    if (auto problem = CommandLineValueProblem(*variable, value)) {
      std::fprintf(stderr, "runner: --set: %s\n", problem->c_str());
      status = kBadContent;
      return false;
    }
    sets_.emplace_back(variable, value);
  }
  setsApplied_ = sets_.empty();
  return true;
}

bool Session::CheckScreenshotFolder(int& status) {
  if (!options_.screenshot) return true;
  const std::filesystem::path folder = std::filesystem::path(*options_.screenshot).parent_path();
  std::error_code ec;
  if (folder.empty() || std::filesystem::is_directory(folder, ec)) return true;
  std::fprintf(stderr, "runner: --screenshot: there is no folder \"%s\"\n",
               folder.string().c_str());
  status = kBadContent;
  return false;
}

bool Session::OpenRecorder(int& status) {
  std::string error;
  if (!options_.record ||
      recorder_.Open(*options_.record, options_.seed.value_or(engine::Random::kDefaultSeed), error))
    return true;
  std::fprintf(stderr, "runner: --record: %s\n", error.c_str());
  status = kBadContent;
  return false;
}

// The window, unless --headless; without a display the same frames run
// headless.
bool Session::OpenWindow(int& status) {
  if (!options_.headless) {
    // --window-size, or the size the window had when the last run ended.
    engine::WindowSettings settings;
    if (options_.windowSize) {
      settings.width = options_.windowSize->first;
      settings.height = options_.windowSize->second;
      settings.fitToDisplay = false;
    } else if (auto file = WindowMemoryFile()) {
      if (auto remembered = engine::WindowMemory::Read(*file)) {
        settings.width = remembered->width;
        settings.height = remembered->height;
        settings.fullscreen = remembered->fullscreen;
      }
    }
    if (const auto& safe = options_.safeArea)
      settings.safeArea =
          engine::SafeAreaInsets{static_cast<float>(safe->left), static_cast<float>(safe->top),
                                 static_cast<float>(safe->right), static_cast<float>(safe->bottom)};
    std::string whyNot;
    window_ = engine::SdlWindow::Open(settings, whyNot);
    if (window_) {
      const engine::Vec2 size = window_->windowedSize();
      openedAt_ = engine::WindowPlacement{static_cast<int>(size.x), static_cast<int>(size.y),
                                          window_->fullscreen()};
    }
    if (!window_)
      std::fprintf(stderr, "runner: no window (%s); running headless\n", whyNot.c_str());
  }
  if (window_ && !window_->renderer().fontMetrics())
    std::fputs(
        "runner: no font for the texts (fontconfig finds none); install one, such as "
        "Debian's fonts-dejavu-core\n",
        stderr);
  if (!window_) window_ = std::make_unique<engine::HeadlessWindow>();
  if (options_.screenshot && !window_->hasWindow()) {
    std::fputs("runner: --screenshot needs a window, and none could be opened\n", stderr);
    status = kBadContent;
    return false;
  }
  return true;
}

void Session::MakeEngine() {
  // The game plays through the system's sound output; without a window it is
  // mixed as on a device but heard nowhere, which keeps a played run's timing.
  using Output = engine::AudioDeviceSettings::Output;
  engine::EngineSettings settings{
      .audio = {.output = window_->hasWindow() ? Output::Device : Output::Silent}};
  // The content's physics settings (step rate, gravity, layer matrix), if any.
  if (auto found = content_->assets.FindAll<engine::PhysicsSettingsAsset>(); !found.empty())
    settings.physics = found.front()->settings();
  engine_ = std::make_unique<engine::Engine>(settings);
  content_->assets.SetEngine(engine_.get());
  app_ = std::make_unique<engine::Application>(*engine_);
  engine::Application::InstallSignalHandlers();
  // The display takes the window's size and font before the scene is made,
  // so that texts are laid out with the real font from the start.
  app_->UseWindow(*window_);
  app_->SetFrameLimit(options_.frames);
  app_->SetRealtime(options_.realtime);
  engine::Trace::SetFrameSource(
      [e = engine_.get()]() -> uint64_t { return e->clock().frameCount(); });
}

// Writes from the command line happen once start-up is over, so that the
// saved values they replace have been loaded: at the start of the frame after
// every systems handler raised its all-handled event.
void Session::ApplySetsAfterStartUp() {
  using MIRN::Systems::Core::Handler::SystemsHandler;
  auto handlers = content_->assets.FindAll<SystemsHandler>();
  for (auto* handler : handlers)
    if (auto* done = handler->onAllSystemsHandled())
      done->Subscribe({nullptr, handler, [this] { ++handlersDone_; }});
  engine_->AddStage(engine::FrameStage::Input, [this, count = handlers.size()] {
    if (setsApplied_ || handlersDone_ < count) return;
    setsApplied_ = true;
    for (auto& [variable, value] : sets_)
      if (!variable->WriteFromText(value))
        std::fprintf(stderr, "runner: --set: \"%s\" is not a value for %s\n", value.c_str(),
                     variable->name().c_str());
  });
}

void Session::MakeScene() {
  content_->assets.EnableAll();
  sceneMade_ = true;
  content_->loader.InstantiateScene(engine_->scene());
}

// The pointer's way into the UI: the content's own event system when it
// authors one, or else one the app owns across reloads.
engine::ui::UiEventSystem& Session::FindOrMakeEventSystem() {
  auto& scene = engine_->scene();
  if (appEventSystem_) return *appEventSystem_->GetComponent<engine::ui::UiEventSystem>();
  if (auto* authored = scene.FindFirstActive<engine::ui::UiEventSystem>()) return *authored;
  appEventSystem_ = scene.CreateEntity("EventSystem");
  scene.DontDestroyOnLoad(appEventSystem_);
  if (watch_) watch_->KeepAppEntity(appEventSystem_);
  return *appEventSystem_->AddComponent<engine::ui::UiEventSystem>();
}

void Session::Wire() {
  events_ = &FindOrMakeEventSystem();
  if (pointer_)
    pointer_->Retarget(*events_);
  else
    pointer_.emplace(*events_, kReferenceScreen, engine::ui::ScreenOrigin::TopLeft);
  if (windowPointer_) windowPointer_->Retarget(*events_);
  if (keyControls_)
    keyControls_->Retarget(*events_);
  else
    keyControls_.emplace(*events_);
  if (levels_) {
    levels_->Listen(content_->assets);
  } else {
    levels_.emplace(*engine_, content_->assets);
    levels_->onLevelLine = [](const std::string& line) {
      std::printf("runner: %s\n", line.c_str());
    };
  }
  if (options_.autoplay) autoPlayer_.emplace(*engine_, *pointer_);
}

// The mouse (left button) or a finger on the window is the pointer.
void Session::ListenToWindow() {
  if (!window_->hasWindow()) return;
  windowPointer_.emplace(*events_, window_->windowSize(), window_->drawableSize());
  app_->SetWindowInputHandler([this](const engine::WindowEvent& e) {
    using Kind = engine::WindowEvent::Kind;
    // A replay plays the recorded pointer and back presses alone.
    if (options_.replay && (e.isPointer() || e.isKey() || e.kind == Kind::Back)) return;
    if (e.kind == Kind::KeyDown) keyControls_->KeyDown(e.key);
    if (e.kind == Kind::KeyUp) keyControls_->KeyUp(e.key);
    if (e.isPointer()) keyControls_->PointerUsed();  // the focus frame is for keys
    windowPointer_->Handle(e);
  });
}

// Keys and pads play as one more finger; its steering moves every frame.
void Session::AddKeyControls() {
  engine_->AddStage(engine::FrameStage::Input,
                    [this] { keyControls_->Frame(engine_->clock().unscaledDeltaTime()); });
}

// Beside the saved progress: the data folder (--data-dir's, set by
// ApplySettings, or the default one).
std::optional<std::filesystem::path> Session::WindowMemoryFile() const {
  auto folder = MIRN::Systems::Storage::AppDataFolder::Current();
  if (!folder) return std::nullopt;
  auto file = folder.Value().Resolve(engine::WindowMemory::kFileName);
  if (!file) return std::nullopt;
  return file.Value();
}

// A window the player resized or made fullscreen opens so the next time;
// one that was left as it opened writes nothing. A size asked for with
// --window-size is for that run alone.
void Session::RememberWindow() {
  if (!openedAt_ || options_.windowSize || !window_->hasWindow()) return;
  const engine::Vec2 size = window_->windowedSize();
  const engine::WindowPlacement now{static_cast<int>(size.x), static_cast<int>(size.y),
                                    window_->fullscreen()};
  if (now == *openedAt_ || now.width < engine::WindowMemory::kMinSide ||
      now.height < engine::WindowMemory::kMinSide)
    return;
  auto file = WindowMemoryFile();
  if (!file) return;
  std::error_code ec;
  std::filesystem::create_directories(file->parent_path(), ec);
  if (auto written = engine::WindowMemory::Write(*file, now); !written)
    std::fprintf(stderr, "runner: the window's size is not remembered: %s\n",
                 written.message.c_str());
}

void Session::ScheduleCommandLineInput() {
  if (options_.pauseAtFrame) app_->At(*options_.pauseAtFrame, [this] { app_->SetPaused(true); });
  if (options_.resumeAtFrame) app_->At(*options_.resumeAtFrame, [this] { app_->SetPaused(false); });
  for (const Tap& tap : options_.taps)
    app_->InputAt(tap.frame, [this, tap] {
      TraceLine("tap " + Pixels(tap.x, tap.y));
      pointer_->Tap(tap.x, tap.y);
    });
  ScheduleGestures();
  // Keys from the command line play as the window's: escape is back, the
  // others go to the key controls.
  for (const KeyPress& key : options_.keys)
    app_->InputAt(key.frame, [this, key] {
      if (key.key == KeyPress::Key::Escape) {
        TraceLine("key escape");
        events_->PressBack();
        return;
      }
      TraceLine(std::string("key ") + (key.up ? "up " : "down ") + KeyName(key.key));
      const engine::ui::ControlKey control = ControlOf(key.key);
      if (key.up)
        keyControls_->KeyUp(control);
      else
        keyControls_->KeyDown(control);
    });
}

// Gestures: each finger as a hand would move it, through the same driver.
void Session::ScheduleGestures() {
  for (const Gesture& g : options_.gestures)
    app_->InputAt(g.frame, [this, g] {
      const std::string finger = g.finger ? " finger " + std::to_string(g.finger) : "";
      switch (g.kind) {
        case Gesture::Kind::Press:
          TraceLine("gesture press " + Pixels(g.x, g.y) + finger);
          pointer_->Press(g.x, g.y, g.finger);
          break;
        case Gesture::Kind::Move:
          TraceLine("gesture move " + Pixels(g.x, g.y) + finger);
          pointer_->Move(g.x, g.y, g.finger);
          break;
        case Gesture::Kind::Release:
          TraceLine("gesture release" + finger);
          pointer_->Release(g.finger);
          break;
      }
    });
}

void Session::AddAutoPlayer() {
  if (!options_.autoplay) return;
  engine_->AddStage(engine::FrameStage::Input, [this] {
    if (autoPlayer_) autoPlayer_->Frame();
  });
}

void Session::AddPlayback() {
  if (!recording_) return;
  playback_.emplace(std::move(*recording_), *events_, *engine_);
  recording_.reset();
  engine_->AddStage(engine::FrameStage::Start, [this] { playback_->BeforeFrame(); });
  engine_->AddStage(engine::FrameStage::Input, [this] { playback_->Frame(); });
}

// --levels: ends the run a moment after the last level's outcome; with the
// built-in player, once it has pressed the result screen's button.
void Session::AddLevelLimit() {
  if (!options_.levels) return;
  if (!levels_->hasLevels())
    std::fputs("runner: --levels: this content has no level events; it runs until --frames\n",
               stderr);
  engine_->AddStage(engine::FrameStage::Input, [this, endedAt = uint64_t{0}]() mutable {
    if (levels_->levelsEnded() < static_cast<int>(*options_.levels)) return;
    const uint64_t now = engine_->clock().frameCount();
    if (endedAt == 0) endedAt = now;
    const uint64_t wait = options_.autoplay ? 100 : 60;
    if (now - endedAt >= wait) app_->Quit();
  });
}

// --watch: the content is loaded again when a file of it changes.
void Session::AddContentWatch() {
  if (!options_.watch) return;
  watch_.emplace(options_.sources(), *engine_, content_,
                 std::vector<engine::Entity*>{appEventSystem_});
  watch_->beforeRebuild = [this] {
    setsApplied_ = true;  // the values they wrote are kept, by name
    autoPlayer_.reset();
  };
  watch_->afterRebuild = [this] { Wire(); };
  engine_->AddStage(engine::FrameStage::Input, [this] { watch_->Frame(); });
}

bool Session::Step() {
  return !finished_ && app_->Step();
}

void Session::Run() {
  if (!finished_) app_->Run(std::nullopt);
}

int Session::Finish() {
  if (finished_) return 0;
  finished_ = true;
  if (options_.levels || options_.autoplay)
    std::printf("runner: %d levels completed, %d failed\n", levels_->completed(),
                levels_->failed());
  engine::PixelImage lastFrame;
  const bool haveFrame = options_.screenshot && window_->renderer().ReadLastFrame(lastFrame);
  app_->Quit();
  RememberWindow();
  int status = CheckStateHash();
  content_->assets.DisableAll();
  if (options_.screenshot)
    if (int written = WriteScreenshot(haveFrame, lastFrame); written != 0) status = written;
  return status;
}

int Session::CheckStateHash() {
  if (!options_.record && !playback_) return 0;
  int status = 0;
  const std::string hash = StateHash(content_->assets);
  std::printf("runner: state hash %s\n", hash.c_str());
  std::string error;
  if (options_.record && !recorder_.Finish(engine_->clock().frameCount(), hash, error)) {
    std::fprintf(stderr, "runner: --record: %s\n", error.c_str());
    status = kFailed;
  }
  if (playback_ && !playback_->recording().endHash.empty() &&
      playback_->recording().endHash != hash) {
    std::fprintf(stderr,
                 "runner: --replay: the run ended in another state than the recorded one (%s)\n",
                 playback_->recording().endHash.c_str());
    status = kFailed;
  }
  return status;
}

int Session::WriteScreenshot(bool haveFrame, const engine::PixelImage& frame) {
  if (!haveFrame) {
    std::fputs("runner: --screenshot: no frame was drawn\n", stderr);
    return kFailed;
  }
  if (auto written =
          engine::io::WriteWholeFileAtomic(*options_.screenshot, engine::EncodePng(frame));
      !written) {
    std::fprintf(stderr, "runner: --screenshot: %s\n", written.message.c_str());
    return kFailed;
  }
  return 0;
}

}  // namespace runner
