// A whole level played with a game pad, in process: SDL game-controller
// events pushed into the session's window (SDL's offscreen video) reach the
// game the way a finger does. Skipped where no GL window can be made.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "apps/session/options.h"
#include "apps/session/session.h"
#include "game/registration/game_types.h"
#include "platform/core/trace.h"

namespace runner {
namespace {

std::optional<Options> Parse(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  std::string error;
  auto o = ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
  EXPECT_TRUE(o) << error;
  return o;
}

void PushButton(Uint32 type, Uint8 button) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.which = 3;
  e.cbutton.button = button;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void PushStick(Sint16 x) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = 3;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  e.caxis.value = x;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// The first level's course: run from frame 31 on, sidestep its walls with
// the stick and the d-pad (each of the same length a key press would be),
// and once it is complete press A on the result screen's focused button.
TEST(PadPlay, ALevelCompletesWithAGamePadAndAPressesTheResultScreensButton) {
  const auto data = std::filesystem::temp_directory_path() / "runner-pad-play-test";
  std::filesystem::remove_all(data);
  RegisterGameTypes();
  auto options = Parse({"runner", "--data-dir", data.string(), "--frames", "700", "--trace"});
  ASSERT_TRUE(options);
  int status = 0;
  testing::internal::CaptureStdout();
  auto session = Session::Open(std::move(*options), status);
  ASSERT_TRUE(session) << status;
  if (!session->windowed()) {
    testing::internal::GetCapturedStdout();
    GTEST_SKIP() << "no window here";
  }
  std::vector<std::string> trace;
  engine::Trace::SetSink([&trace](std::string_view line) { trace.emplace_back(line); });
  using Push = void (*)();
  const std::multimap<uint64_t, Push> script = {
      {31, [] { PushButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A); }},
      {160, [] { PushStick(32767); }},
      {180, [] { PushStick(0); }},
      {204, [] { PushStick(-32768); }},
      {224, [] { PushStick(-2000); }},
      {282, [] { PushStick(-25000); }},
      {302, [] { PushStick(0); }},
      {326, [] { PushStick(20000); }},
      {346, [] { PushStick(0); }},
      {406, [] { PushButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT); }},
      {426, [] { PushButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_RIGHT); }},
      {450, [] { PushButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT); }},
      {470, [] { PushButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_LEFT); }},
      {600, [] { PushButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A); }},
      {680, [] { PushButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A); }},
      {681, [] { PushButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A); }},
  };
  for (uint64_t frame = 1;; ++frame) {
    auto [first, last] = script.equal_range(frame);
    for (auto it = first; it != last; ++it) it->second();
    if (!session->Step()) break;
  }
  EXPECT_EQ(session->Finish(), 0);
  engine::Trace::SetSink(nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("runner: level 1 (template Level1): complete"), std::string::npos) << out;
  // A on the result screen pressed its focused button: Continue.
  EXPECT_NE(std::find(trace.begin(), trace.end(), "[frame 680] level 1 spawned (Level2)"),
            trace.end());
  std::filesystem::remove_all(data);
  // Never torn down: tearing Mesa's GL down leaks inside Mesa, which
  // LeakSanitizer reports.
  static Session* kept = session.release();
  (void)kept;
}

}  // namespace
}  // namespace runner
