// Recording and replaying a run's pointer input.
//
// A Recorder watches the one place all pointer input passes, the UI event
// system's input observer, so taps, the built-in player and the window's
// pointer are recorded alike, each with the game frame it came in. A
// Playback feeds a recording back into the event system in the frame's input
// stage, scaled to the event system's screen if it differs from the recorded
// one. The file is text, one record a line:
//
//   runner-replay 1           the format and its version, always first
//   seed 3                    the random seed of the run
//   screen 1080 1920          the event system's screen size from here on
//   FRAME down X Y BUTTON     a press (BUTTON: left, right or middle)
//   FRAME move X Y            a movement
//   FRAME up X Y BUTTON       a release
//   end FRAME HASH            how the run ended: its last frame and state hash
//
// Positions are the event system's pixels, origin bottom-left, written so
// that they read back exactly. Frames never go down. The recording is written
// as the run goes, so a run that crashes leaves every input up to the crash
// (without the end line). A replay runs to the recorded last frame and then
// compares the state hash with the recorded one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/ui_event_system.h"

namespace runner {

struct Recording {
  struct Input {
    uint64_t frame = 0;
    engine::ui::PointerInput input;
    engine::Vec2 screen;  // the screen the position is in
  };
  uint64_t seed = 0;
  std::vector<Input> inputs;
  std::optional<uint64_t> endFrame;
  std::string endHash;  // empty without an end line
};

// Parses a recording; on a bad file returns nothing and sets `error` (with
// the line number).
std::optional<Recording> ParseRecording(const std::string& text, std::string& error);
// Reads and parses the file; the error names it.
std::optional<Recording> ReadRecording(const std::string& path, std::string& error);

class Recorder {
 public:
  Recorder() = default;
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Creates (or empties) the file and writes the header; false with `error`.
  bool Open(const std::string& path, uint64_t seed, std::string& error);
  // Records every input `events` takes from now on, with `engine`'s frame.
  void Watch(engine::ui::UiEventSystem& events, engine::Engine& engine);
  // Writes the end line and closes the file; false when a write failed.
  bool Finish(uint64_t lastFrame, const std::string& hash, std::string& error);

 private:
  void Line(const std::string& line);

  std::FILE* file_ = nullptr;
  std::string path_;
  engine::Vec2 screen_;
  bool failed_ = false;
};

class Playback {
 public:
  Playback(Recording recording, engine::ui::UiEventSystem& events, engine::Engine& engine);

  // Feeds the inputs of the current frame; call in the input stage.
  void Frame();
  const Recording& recording() const { return recording_; }

 private:
  Recording recording_;
  engine::Ref<engine::ui::UiEventSystem> events_;
  engine::Engine& engine_;
  size_t next_ = 0;
};

}  // namespace runner
