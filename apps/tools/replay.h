// Recording and replaying a run's input.
//
// A Recorder watches the one place all pointer input passes, the UI event
// system's input observer, so taps, the built-in player and the window's
// pointer are recorded alike (keys and game pads too: they play as the
// pointer input of one more finger, see KeyControls), each with the game
// frame it came in; and the
// event system's back presses and the engine's application pauses, which
// change the run as much. A Playback feeds a recording back in the frame's
// input stage, in the recorded order: pointer input into the event system,
// scaled to its screen if it differs from the recorded one, back presses
// through it, pauses to the engine. The file is text, one record a line:
//
//   runner-replay 1           the format and its version, always first
//   seed 3                    the random seed of the run
//   screen 1080 1920          the event system's screen size from here on
//   FRAME down X Y BUTTON     a press (BUTTON: left, right or middle)
//   FRAME move X Y            a movement
//   FRAME up X Y BUTTON       a release
//                             (each followed by "finger N" for a finger
//                             other than pointer 0, the mouse or first one)
//   FRAME back                a press of back (escape)
//   FRAME pause [before]      the application paused or resumed, in that
//   FRAME resume [before]       frame's input stage, or with "before" just
//                               before the frame (no frame runs while paused)
//   end FRAME HASH            how the run ended: its last frame and state hash
//
// A recording ends with its end line; one without (what a run that crashed
// leaves) plays to its last input. No frame beyond kMaxReplayFrame (about
// 19 days of play at 60 frames per second) is played.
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

constexpr uint64_t kMaxReplayFrame = 100'000'000;

struct Recording {
  struct Input {
    enum class Event : uint8_t { Pointer, Back, Pause, Resume };
    uint64_t frame = 0;
    Event event = Event::Pointer;
    bool beforeFrame = false;        // a pause or resume just before `frame`
    engine::ui::PointerInput input;  // a pointer event's
    engine::Vec2 screen;             // the screen the position is in
  };
  uint64_t seed = 0;
  std::vector<Input> inputs;
  std::optional<uint64_t> endFrame;  // none: the run that made it did not finish
  std::string endHash;               // empty without an end line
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
  // Records every input `events` takes from now on, its back presses and
  // `engine`'s pauses, with `engine`'s frame.
  void Watch(engine::ui::UiEventSystem& events, engine::Engine& engine);
  // Writes the end line and closes the file; false when a write failed.
  bool Finish(uint64_t lastFrame, const std::string& hash, std::string& error);

 private:
  void Line(const std::string& line);
  void WriteEvent(uint64_t frame, const char* what, bool beforeFrame);

  std::FILE* file_ = nullptr;
  std::string path_;
  engine::Vec2 screen_;
  bool failed_ = false;
};

class Playback {
 public:
  Playback(Recording recording, engine::ui::UiEventSystem& events, engine::Engine& engine);

  // Applies the pauses and resumes due just before the frame about to run;
  // call in the start stage.
  void BeforeFrame();
  // Feeds the inputs of the current frame; call in the input stage.
  void Frame();
  const Recording& recording() const { return recording_; }
  // The frame a replay of `recording` ends at: its end line's, or else its
  // last input's.
  static uint64_t LastFrameOf(const Recording& recording);

 private:
  Recording recording_;
  engine::Ref<engine::ui::UiEventSystem> events_;
  engine::Engine& engine_;
  size_t next_ = 0;
};

}  // namespace runner
