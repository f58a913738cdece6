// Session: one run of the runner, from its options to its exit status.
//
// Open reads the content the options name, opens the window (or runs
// headless), makes the engine, the application and the content's scene, and
// wires the tools the options ask for: command-line writes, pauses, taps,
// gestures and keys, the built-in player, recording or replay, the level count
// of --levels and the content watch. Step runs one frame, so that either the
// desktop loop (Run) or a host that owns the loop, such as a browser's
// animation frames, can drive it. Finish ends the run: the level summary, the
// state hash of a recording or replay, the screenshot, and the exit status.
//
// The session owns everything a run is made of, and the order of its members
// is the order they are made in (and the reverse of the order they go).
// Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/session/options.h"
#include "apps/tools/autoplayer.h"
#include "apps/tools/content_set.h"
#include "apps/tools/content_watch.h"
#include "apps/tools/level_watch.h"
#include "apps/tools/replay.h"
#include "platform/app/application.h"
#include "platform/app/window_backend.h"
#include "platform/app/window_memory.h"
#include "platform/app/window_pointer_input.h"
#include "platform/engine/engine.h"
#include "platform/render/pixel_image.h"
#include "platform/ui/key_controls.h"
#include "platform/ui/pointer_driver.h"
#include "platform/ui/ui_event_system.h"

namespace MIRN::Systems::Core::ReactiveVariables {
class Variable;
}

namespace runner {

class Session {
 public:
  // Opens a run of `options`. When it cannot be played (bad content,
  // settings or files named by the options) the reason is on standard error
  // and nothing is returned; `status` is then the exit status.
  static std::unique_ptr<Session> Open(Options options, int& status);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Runs one frame; false once the run is over (then call Finish).
  bool Step();
  // Steps until the run is over, paced to real time with a window or with
  // --realtime.
  void Run();
  // Ends the run and returns its exit status (see the header comment).
  int Finish();

  engine::Engine& engine() { return *engine_; }
  engine::Application& app() { return *app_; }
  // Whether the run has a window (rather than running headless).
  bool windowed() const { return window_ && window_->hasWindow(); }

 private:
  explicit Session(Options options);

  bool ReadReplay(int& status);
  bool LoadContent(int& status);
  void RouteMessages();
  bool ApplySettings(int& status);
  bool CheckLanguage(int& status);
  bool CheckSets(int& status);
  bool CheckScreenshotFolder(int& status);
  bool OpenRecorder(int& status);
  bool OpenWindow(int& status);
  void MakeEngine();
  void ApplySetsAfterStartUp();
  void MakeScene();
  // Connects the tools to the scene's UI event system and level flow: at
  // start, and again once a reload made the scene anew.
  void Wire();
  engine::ui::UiEventSystem& FindOrMakeEventSystem();
  void ListenToWindow();
  void ScheduleCommandLineInput();
  void ScheduleGestures();
  void AddKeyControls();
  // Where the window's size is remembered; nothing when no folder is known.
  std::optional<std::filesystem::path> WindowMemoryFile() const;
  void RememberWindow();
  void AddAutoPlayer();
  void AddPlayback();
  void AddLevelLimit();
  void AddContentWatch();
  int WriteScreenshot(bool haveFrame, const engine::PixelImage& frame);
  int CheckStateHash();

  Options options_;
  std::optional<Recording> recording_;
  std::unique_ptr<LoadedContent> content_;
  std::vector<std::pair<MIRN::Systems::Core::ReactiveVariables::Variable*, std::string>> sets_;
  bool setsApplied_ = false;
  size_t handlersDone_ = 0;
  Recorder recorder_;
  std::unique_ptr<engine::WindowBackend> window_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::Application> app_;
  engine::Entity* appEventSystem_ = nullptr;  // the app's own, when the content has none
  engine::ui::UiEventSystem* events_ = nullptr;
  std::optional<engine::ui::PointerDriver> pointer_;
  std::optional<engine::WindowPointerInput> windowPointer_;
  std::optional<engine::ui::KeyControls> keyControls_;
  std::optional<engine::WindowPlacement> openedAt_;  // what the window opened at
  std::optional<AutoPlayer> autoPlayer_;
  std::optional<Playback> playback_;
  std::optional<LevelWatch> levels_;
  std::optional<ContentWatch> watch_;
  bool sceneMade_ = false;
  bool finished_ = false;
};

}  // namespace runner
