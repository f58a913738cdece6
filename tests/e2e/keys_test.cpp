// The game played with keys from the command line: held keys run and steer
// through the same pointer path as a finger, Enter presses the result
// screen's focused button, and a recording of it replays to the same state.
// And the window's size: asked for with --window-size, or remembered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/pixel_image.h"
#include "tests/e2e/run_runner.h"

namespace {

using testing_support::FellBackToHeadless;
using testing_support::RunResult;
using testing_support::RunRunner;
using testing_support::RunWindowed;
using testing_support::TempDir;

// The first level's course, sidestepped with the keys: hold Space from frame
// 31 to run, tap-hold the arrows (and A, D) around its walls, and press Enter
// on the result screen.
std::vector<std::string> FirstLevelByKeys() {
  std::vector<std::string> args = {"--key-at-frame",    "31",  "space",
                                   "--key-up-at-frame", "600", "space"};
  struct Hold {
    const char* key;
    int from, to;
  };
  for (const Hold& h : {Hold{"right", 160, 180}, Hold{"left", 204, 224}, Hold{"left", 282, 302},
                        Hold{"right", 326, 346}, Hold{"d", 406, 426}, Hold{"a", 450, 470}})
    for (const std::string& word :
         {std::string("--key-at-frame"), std::to_string(h.from), std::string(h.key),
          std::string("--key-up-at-frame"), std::to_string(h.to), std::string(h.key)})
      args.push_back(word);
  for (const char* word : {"--key-at-frame", "680", "enter"}) args.push_back(word);
  return args;
}

bool Has(const RunResult& r, const std::string& text) {
  return r.err.find(text) != std::string::npos || r.out.find(text) != std::string::npos;
}

std::string StateHash(const RunResult& r) {
  const std::string tag = "runner: state hash ";
  const size_t at = r.out.find(tag);
  return at == std::string::npos ? "" : r.out.substr(at + tag.size(), 16);
}

TEST(Keys, ALevelCompletesPlayedOnlyWithKeysAndTheRecordingReplays) {
  TempDir files;
  std::vector<std::string> args = {"--headless", "--frames",      "720",      "--trace",
                                   "--data-dir", files.File("a"), "--record", files.File("rec")};
  const auto keys = FirstLevelByKeys();
  args.insert(args.end(), keys.begin(), keys.end());
  auto played = RunRunner(args);
  ASSERT_EQ(played.exitCode, 0) << played.err;
  for (const char* line :
       {"[frame 31] key down space", "[frame 31] input: press 540 1306 touches 1",
        "[frame 161] input: drag start", "[frame 600] key up space",
        "runner: level 1 (template Level1): complete", "[frame 680] key down enter",
        "[frame 680] level 1 spawned (Level2)"})
    EXPECT_TRUE(Has(played, line)) << line << "\n" << played.err;
  // The keys are recorded as the pointer input they made: one more finger.
  const std::string recording = files.Read("rec");
  EXPECT_NE(recording.find("\n31 down 540 614."), std::string::npos) << recording;
  EXPECT_NE(recording.find(" left finger 90\n161 move 552.8 614."), std::string::npos) << recording;

  auto replayed = RunRunner(
      {"--headless", "--trace", "--data-dir", files.File("b"), "--replay", files.File("rec")});
  ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
  EXPECT_EQ(StateHash(replayed), StateHash(played));
  EXPECT_TRUE(Has(replayed, "[frame 680] level 1 spawned (Level2)")) << replayed.err;
}

// Without the sidesteps the first wall ends the level: the arrows steer.
TEST(Keys, RunningWithoutSteeringFailsTheFirstLevel) {
  TempDir files;
  auto r = RunRunner({"--headless", "--frames", "650", "--data-dir", files.path(), "--key-at-frame",
                      "31", "up", "--key-up-at-frame", "600", "up"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r, "runner: level 1 (template Level1): failed")) << r.out;
}

TEST(Keys, TheWindowOpensAtTheAskedOrTheRememberedSize) {
  TempDir files;
  auto shotSize = [&](std::vector<std::string> extra) -> std::pair<int, int> {
    std::vector<std::string> args = {
        "--frames", "2", "--screenshot", files.File("shot.png"), "--data-dir", files.File("data")};
    args.insert(args.end(), extra.begin(), extra.end());
    auto r = RunWindowed(args);
    if (FellBackToHeadless(r)) return {-1, -1};
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto shot = engine::DecodeImage(files.Read("shot.png"));
    return shot ? std::pair{shot->width, shot->height} : std::pair{0, 0};
  };
  auto size = shotSize({"--window-size", "960x540"});
  if (size.first < 0) GTEST_SKIP() << "no window here";
  EXPECT_EQ(size, (std::pair{960, 540}));
  EXPECT_EQ(shotSize({}), (std::pair{540, 960})) << "an asked size is not remembered";
  files.Write("data/window.json", "{\"width\": 700, \"height\": 500, \"fullscreen\": false}\n");
  EXPECT_EQ(shotSize({}), (std::pair{700, 500}));
  EXPECT_EQ(shotSize({"--window-size", "640x480"}), (std::pair{640, 480}));
  for (const char* bad : {"{\"width\": 7, \"height\": 500}", "not json", "[1, 2]",
                          "{\"width\": 700, \"height\": 500, \"fullscreen\": 1}"}) {
    files.Write("data/window.json", bad);
    EXPECT_EQ(shotSize({}), (std::pair{540, 960})) << bad;
  }
}

}  // namespace
