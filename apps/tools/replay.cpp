/*
 * Writes the input of a run to a text file and feeds such a file back into a later run. Recorder
 * appends a line as each input, back press or pause happens; ParseRecording checks the text
 * strictly and builds a Recording, which Playback walks once from front to back. Both sides place
 * inputs by the engine clock's frame count, so BeforeFrame belongs between frames and Frame inside
 * one, after the clock has counted it. What Recorder writes and what ParseInput accepts must
 * change together.
 */
#include "apps/tools/replay.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string_view>
#include <utility>

#include "apps/tools/number_text.h"
#include "platform/io/files.h"

namespace runner {
namespace {

// Compared with the whole first line, so changing this text makes existing recordings unreadable.
constexpr std::string_view kHeader = "runner-replay 1";
// Fingers are numbered from 0 (the mouse, or the first finger); a window
// numbers each finger with the smallest number free, so ten hands' worth is
// more than a screen holds.
constexpr uint64_t kMaxFinger = 99;

using engine::ui::PointerButton;
using engine::ui::PointerInput;

// Splits at spaces alone, and a run of them gives no empty words; a tab stays part of a word. The
// words point into `line`, so they mustn't outlive it.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Without a precision, to_chars writes the shortest text that reads back as the same float, so a
// position survives the trip through the file exactly. 32 characters are ample for that, which is
// why `ec` isn't looked at.
std::string FloatText(float value) {
  char buffer[32];
  auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, p);
}

const char* ButtonName(PointerButton button) {
  switch (button) {
    case PointerButton::Right:
      return "right";
    case PointerButton::Middle:
      return "middle";
    case PointerButton::Left:
      break;
  }
  return "left";
}

bool ParseButton(std::string_view text, PointerButton& out) {
  if (text == "left")
    out = PointerButton::Left;
  else if (text == "right")
    out = PointerButton::Right;
  else if (text == "middle")
    out = PointerButton::Middle;
  else
    return false;
  return true;
}

using Event = Recording::Input::Event;

// The events of a line of their own: "FRAME back", "FRAME pause", "FRAME resume".
constexpr std::pair<std::string_view, Event> kEventWords[] = {
    {"back", Event::Back}, {"pause", Event::Pause}, {"resume", Event::Resume}};

// Parses one input line (FRAME KIND X Y [BUTTON], or FRAME EVENT); false with `error`.
bool ParseInput(const std::vector<std::string_view>& w, Recording::Input& out, std::string& error) {
  // The size test guards w[1]: a line of one word matches no kind and gets the general error
  // below.
  const bool move = w.size() > 1 && w[1] == "move";
  const bool press = w.size() > 1 && w[1] == "down";
  const bool release = w.size() > 1 && w[1] == "up";
  const auto* event = std::find_if(std::begin(kEventWords), std::end(kEventWords),
                                   [&](const auto& e) { return w.size() > 1 && w[1] == e.first; });
  const bool other = event != std::end(kEventWords);
  if (!move && !press && !release && !other) {
    error =
        "expected \"FRAME down|move|up X Y\", \"FRAME back|pause|resume\", \"screen W H\" or "
        "\"end FRAME HASH\"";
    return false;
  }
  // Pause and resume can happen between frames and so may carry "before"; a back press may not.
  const bool pause = other && event->second != Event::Back;
  if (other && !(w.size() == 2 || (pause && w.size() == 3 && w[2] == "before"))) {
    error = "a " + std::string(w[1]) + " is \"FRAME " + std::string(w[1]) +
            (pause ? " [before]\"" : "\"");
    return false;
  }
  // A finger other than the first (or the mouse) follows as "finger N".
  const size_t fields = move ? 4u : 5u;
  // The suffix adds two words to the fixed ones: "12 move 3 4 finger 1" has 6 and "12 down 3 4
  // left finger 1" has 7. Any other length is refused next, which makes the indexing of w further
  // down valid.
  const bool finger = !other && w.size() == fields + 2 && w[fields] == "finger";
  if (!other && w.size() != fields && !finger) {
    error = move ? "a move is \"FRAME move X Y [finger N]\""
                 : "a press or release is \"FRAME down|up X Y BUTTON [finger N]\"";
    return false;
  }
  if (!ParseWholeNumber(w[0], out.frame) || out.frame == 0) {
    error = "the frame must be a whole number from 1, got \"" + std::string(w[0]) + "\"";
    return false;
  }
  if (other) {
    out.event = event->second;
    // Three words can only mean "before" here, as the check above refused the rest.
    out.beforeFrame = w.size() == 3;
    return true;
  }
  if (!ParseFiniteNumber(w[2], out.input.position.x) ||
      !ParseFiniteNumber(w[3], out.input.position.y)) {
    error = "X and Y must be numbers";
    return false;
  }
  out.input.kind =
      move ? PointerInput::Kind::Move : (press ? PointerInput::Kind::Down : PointerInput::Kind::Up);
  if (!move && !ParseButton(w[4], out.input.button)) {
    error = "the button must be left, right or middle, got \"" + std::string(w[4]) + "\"";
    return false;
  }
  // Stays 0 when there is no suffix, matching Recorder, which leaves the suffix out for pointer 0.
  // The upper limit also keeps the cast to int in range.
  uint64_t id = 0;
  if (finger && (!ParseWholeNumber(w[fields + 1], id) || id > kMaxFinger)) {
    error = "a finger is a number from 0 to " + std::to_string(kMaxFinger) + ", got \"" +
            std::string(w[fields + 1]) + "\"";
    return false;
  }
  out.input.pointerId = static_cast<int>(id);
  return true;
}

}  // namespace

// Stops at the first error and returns nothing, with the line number in `error`. The end line is
// optional, so a recording cut short by a crash can still be played.
std::optional<Recording> ParseRecording(const std::string& text, std::string& error) {
  Recording recording;
  // The size in force at the current line. Each input takes a copy, so a later screen line affects
  // just the inputs after it.
  std::optional<engine::Vec2> screen;
  bool haveSeed = false;
  size_t number = 0;
  std::istringstream in(text);
  std::string line;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    ++number;
    // Accepts files with Windows line ends, whose '\r' getline leaves in place.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1) {
      if (line != kHeader)
        return fail("not a replay of this version (the first line must be \"" +
                    std::string(kHeader) + "\")");
      continue;
    }
    const auto w = Words(line);
    // Blank lines are skipped before the end check, so they may also follow the end line.
    if (w.empty()) continue;
    if (recording.endFrame) return fail("nothing may follow the end line");
    if (w[0] == "seed") {
      if (haveSeed) return fail("a second seed line");
      if (w.size() != 2 || !ParseWholeNumber(w[1], recording.seed))
        return fail("expected \"seed N\" with a whole number");
      haveSeed = true;
    } else if (w[0] == "screen") {
      engine::Vec2 size;
      // Playback divides by these sizes, so zero must not get through.
      if (w.size() != 3 || !ParseFiniteNumber(w[1], size.x) || !ParseFiniteNumber(w[2], size.y) ||
          size.x < 1 || size.y < 1)
        return fail("expected \"screen W H\" with sizes of at least 1 pixel");
      screen = size;
    } else if (w[0] == "end") {
      // The hash is checked for its form alone and kept as text; capital letters are refused.
      uint64_t frame = 0;
      if (w.size() != 3 || !ParseWholeNumber(w[1], frame) || w[2].size() != 16 ||
          w[2].find_first_not_of("0123456789abcdef") != std::string_view::npos)
        return fail("expected \"end FRAME HASH\" with a 16-digit hexadecimal hash");
      // Equal is allowed: with the last input at frame 120, an end at 120 passes and one at 119 is
      // refused.
      if (!recording.inputs.empty() && frame < recording.inputs.back().frame)
        return fail("the run ends before its last input");
      if (frame > kMaxReplayFrame)
        return fail("the end frame " + std::to_string(frame) +
                    " is beyond the last a replay plays (" + std::to_string(kMaxReplayFrame) + ")");
      recording.endFrame = frame;
      recording.endHash = std::string(w[2]);
    } else {
      Recording::Input input;
      std::string why;
      if (!ParseInput(w, input, why)) return fail(why);
      if (input.frame > kMaxReplayFrame)
        return fail("frame " + std::to_string(input.frame) +
                    " is beyond the last a replay plays (" + std::to_string(kMaxReplayFrame) + ")");
      // Back, pause and resume have no position to scale, so they need just the seed line before
      // them.
      if (!haveSeed || (!screen && input.event == Event::Pointer))
        return fail("an input before the seed and screen lines");
      // Several inputs may share a frame and keep their order in the file. Playback relies on this
      // sorting, since it never goes back.
      if (!recording.inputs.empty() && input.frame < recording.inputs.back().frame)
        return fail("frame " + std::to_string(input.frame) + " comes after frame " +
                    std::to_string(recording.inputs.back().frame));
      if (screen) input.screen = *screen;
      recording.inputs.push_back(input);
    }
  }
  if (number == 0) {
    error = "the file is empty";
    return std::nullopt;
  }
  if (!haveSeed) {
    error = "there is no seed line";
    return std::nullopt;
  }
  return recording;
}

std::optional<Recording> ReadRecording(const std::string& path, std::string& error) {
  auto text = engine::io::ReadWholeFile(path);
  if (!text) {
    error = text.Message();
    return std::nullopt;
  }
  auto recording = ParseRecording(text.Value(), error);
  if (!recording) error = "\"" + path + "\" " + error;
  return recording;
}

// Recorder -------------------------------------------------------------------

Recorder::~Recorder() {
  // Still open here if Finish was not called; Finish sets file_ to null, so the file isn't closed
  // twice.
  if (file_) std::fclose(file_);
}

// Writes the two lines that must come before any input, so it has to run before Watch's hooks can
// fire.
bool Recorder::Open(const std::string& path, uint64_t seed, std::string& error) {
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    error = "cannot write \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  Line(std::string(kHeader));
  Line("seed " + std::to_string(seed));
  if (failed_) error = "cannot write \"" + path + "\"";
  return !failed_;
}

// A failure sticks: later lines are dropped, so no gap appears in the middle of the file, and
// Finish reports it.
void Recorder::Line(const std::string& line) {
  if (!file_ || failed_) return;
  // Flushed at once: a run that crashes keeps what led up to the crash.
  if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF ||
      std::fflush(file_) != 0)
    failed_ = true;
}

// The hooks keep the addresses of this recorder, `events` and `engine`, so all three must live for
// as long as the hooks can be called.
void Recorder::Watch(engine::ui::UiEventSystem& events, engine::Engine& engine) {
  events.SetInputObserver([this, &events, &engine](const PointerInput& input) {
    const engine::Vec2 screen = events.screenSize();
    // The new size goes out ahead of the input that first used it, because the parser gives an
    // input the last size it has read.
    if (screen.x != screen_.x || screen.y != screen_.y) {
      screen_ = screen;
      Line("screen " + FloatText(screen.x) + " " + FloatText(screen.y));
    }
    std::string line = std::to_string(engine.clock().frameCount());
    line += input.kind == PointerInput::Kind::Down ? " down "
            : input.kind == PointerInput::Kind::Up ? " up "
                                                   : " move ";
    line += FloatText(input.position.x) + " " + FloatText(input.position.y);
    if (input.kind != PointerInput::Kind::Move) line += std::string(" ") + ButtonName(input.button);
    if (input.pointerId != 0) line += " finger " + std::to_string(input.pointerId);
    Line(line);
  });
  events.onBack.Add({&events, this, [this, &engine](engine::ui::BackPress&) {
                       WriteEvent(engine.clock().frameCount(), "back", false);
                     }});
  // A pause between frames is written as one just before the next frame.
  engine.onPause.Add({nullptr, this, [this, &engine](bool paused) {
                        // Between frames the clock still shows the frame just done. With 41 on the
                        // clock the line is "42 pause before"; a pause inside frame 42 is "42
                        // pause".
                        const bool between = !engine.inFrame();
                        WriteEvent(engine.clock().frameCount() + (between ? 1 : 0),
                                   paused ? "pause" : "resume", between);
                      }});
}

void Recorder::WriteEvent(uint64_t frame, const char* what, bool beforeFrame) {
  Line(std::to_string(frame) + " " + what + (beforeFrame ? " before" : ""));
}

bool Recorder::Finish(uint64_t lastFrame, const std::string& hash, std::string& error) {
  Line("end " + std::to_string(lastFrame) + " " + hash);
  // Closing can still report a write error, so its result counts. file_ is cleared either way, as
  // a stream can't be used after fclose even if that failed.
  if (file_ && std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  if (failed_) error = "writing \"" + path_ + "\" failed";
  return !failed_;
}

// Playback -------------------------------------------------------------------

uint64_t Playback::LastFrameOf(const Recording& recording) {
  // The end line wins because a run may go on after its last input. Without one the last input
  // decides, and an empty recording gives 0.
  if (recording.endFrame) return *recording.endFrame;
  return recording.inputs.empty() ? 0 : recording.inputs.back().frame;
}

Playback::Playback(Recording recording, engine::ui::UiEventSystem& events, engine::Engine& engine)
    : recording_(std::move(recording)), events_(&events), engine_(engine) {}

namespace {
// Calls the engine just when the state would change, so a second pause in a row does nothing.
void ApplyPause(engine::Engine& engine, const Recording::Input& input) {
  const bool pause = input.event == Event::Pause;
  if (engine.paused() != pause) engine.Pause(pause);
}
}  // namespace

// Applies the leading "before" entries of the coming frame: with 41 on the clock, those of frame
// 42. It stops at the first entry without the mark, which is left to Frame along with all that
// follow it.
void Playback::BeforeFrame() {
  const uint64_t next = engine_.clock().frameCount() + 1;
  while (next_ < recording_.inputs.size() && recording_.inputs[next_].frame == next &&
         recording_.inputs[next_].beforeFrame)
    ApplyPause(engine_, recording_.inputs[next_++]);
}

// Feeds the current frame's inputs in file order. It doesn't test the "before" mark, so an entry
// BeforeFrame didn't take is still applied here.
void Playback::Frame() {
  engine::ui::UiEventSystem* events = events_.get();
  const uint64_t frame = engine_.clock().frameCount();
  // Inputs of frames already gone (none, unless the recording was edited) are dropped.
  while (next_ < recording_.inputs.size() && recording_.inputs[next_].frame < frame) ++next_;
  while (next_ < recording_.inputs.size() && recording_.inputs[next_].frame == frame) {
    Recording::Input input = recording_.inputs[next_++];
    if (input.event == Event::Pause || input.event == Event::Resume) {
      ApplyPause(engine_, input);
      continue;
    }
    // Without an event system, pointer and back entries are used up unplayed, while pauses above
    // still reach the engine.
    if (!events) continue;
    if (input.event == Event::Back) {
      events->PressBack();
      continue;
    }
    const engine::Vec2 screen = events->screenSize();
    // Scales the position to the present screen: x 540 recorded at width 1080 becomes 360 at width
    // 720. With equal sizes it is skipped, so the recorded floats go in unchanged by rounding.
    if (screen.x != input.screen.x || screen.y != input.screen.y) {
      input.input.position.x = input.input.position.x * screen.x / input.screen.x;
      input.input.position.y = input.input.position.y * screen.y / input.screen.y;
    }
    events->Feed(input.input);
  }
}

}  // namespace runner
