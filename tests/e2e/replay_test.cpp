// A recorded run replays to the same end: the built-in player's session is
// recorded, played back without it, and both end in the same state hash with
// the same game events on the way. A bad recording is refused before playing.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/run_runner.h"

namespace {

using testing_support::RunResult;
using testing_support::RunRunner;
using testing_support::TempDir;

std::string StateHash(const RunResult& r) {
  const std::string mark = "runner: state hash ";
  size_t at = r.out.find(mark);
  return at == std::string::npos ? "" : r.out.substr(at + mark.size(), 16);
}

// The trace without the built-in player's own lines and without the count of
// listeners of each event (the player is one of them): what the game did,
// which a replay must repeat.
std::vector<std::string> GameTrace(const RunResult& r) {
  static const std::regex listeners(R"( \(\d+ callbacks?\))");
  std::vector<std::string> lines;
  for (const auto& line : r.errLines())
    if (line.find("] autoplay ") == std::string::npos)
      lines.push_back(std::regex_replace(line, listeners, ""));
  return lines;
}

TEST(Replay, AnAutoplayedSessionReplaysToTheSameState) {
  TempDir files, recordData, replayData;
  const std::string recording = files.File("session.replay");
  auto recorded =
      RunRunner({"--headless", "--autoplay", "--levels", "2", "--frames", "12000", "--seed", "11",
                 "--trace", "--data-dir", recordData.path(), "--record", recording});
  ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
  const std::string file = files.Read("session.replay");
  ASSERT_EQ(file.rfind("runner-replay 1\nseed 11\nscreen 1080 1920\n", 0), 0u) << file;
  EXPECT_NE(file.find(" down "), std::string::npos);
  EXPECT_NE(file.find(" move "), std::string::npos);
  const std::string hash = StateHash(recorded);
  ASSERT_EQ(hash.size(), 16u) << recorded.out;
  EXPECT_NE(file.find("\nend "), std::string::npos);

  // The replay starts from the same (empty) saved progress.
  auto replayed =
      RunRunner({"--headless", "--trace", "--data-dir", replayData.path(), "--replay", recording});
  ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
  EXPECT_EQ(StateHash(replayed), hash) << replayed.out;
  EXPECT_EQ(GameTrace(replayed), GameTrace(recorded));
  EXPECT_EQ(recordData.Read("data.pv"), replayData.Read("data.pv"));
}

// Back presses (the pause screen, opened and closed) and an application
// pause change the run as much as the pointer does; they are recorded and
// replayed in their frames.
TEST(Replay, BackPressesAndApplicationPausesReplayToo) {
  TempDir files, recordData, replayData;
  const std::string recording = files.File("paused.replay");
  auto recorded = RunRunner({"--headless",
                             "--autoplay",
                             "--frames",
                             "900",
                             "--seed",
                             "5",
                             "--trace",
                             "--data-dir",
                             recordData.path(),
                             "--key-at-frame",
                             "200",
                             "escape",
                             "--key-at-frame",
                             "400",
                             "escape",
                             "--pause-at-frame",
                             "600",
                             "--resume-at-frame",
                             "620",
                             "--record",
                             recording});
  ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
  const std::string file = files.Read("paused.replay");
  EXPECT_NE(file.find("\n200 back\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\n400 back\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\n600 pause before\n600 resume before\n"), std::string::npos) << file;

  auto replayed =
      RunRunner({"--headless", "--trace", "--data-dir", replayData.path(), "--replay", recording});
  ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
  EXPECT_EQ(StateHash(replayed), StateHash(recorded)) << replayed.out;
  std::vector<std::string> withoutKeys;  // the command line's keys are the replay's back lines
  for (const auto& line : GameTrace(recorded))
    if (line.find("] key escape") == std::string::npos) withoutKeys.push_back(line);
  EXPECT_EQ(GameTrace(replayed), withoutKeys);
  EXPECT_EQ(recordData.Read("data.pv"), replayData.Read("data.pv"));
}

TEST(Replay, ARecordingWhoseInputsWereChangedEndsElsewhereAndFails) {
  TempDir files, recordData, replayData;
  auto recorded =
      RunRunner({"--headless", "--autoplay", "--levels", "1", "--frames", "8000", "--seed", "4",
                 "--data-dir", recordData.path(), "--record", files.File("a.replay")});
  ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
  // Without its presses the run plays no level.
  std::string kept;
  for (const auto& line : testing_support::RunResult{0, files.Read("a.replay"), ""}.outLines())
    if (line.find(" down ") == std::string::npos && line.find(" up ") == std::string::npos)
      kept += line + "\n";
  files.Write("b.replay", kept);
  auto replayed = RunRunner(
      {"--headless", "--data-dir", replayData.path(), "--replay", files.File("b.replay")});
  EXPECT_EQ(replayed.exitCode, 1) << replayed.err;
  EXPECT_NE(StateHash(replayed), StateHash(recorded));
  EXPECT_NE(replayed.err.find("another state than the recorded one"), std::string::npos)
      << replayed.err;
}

// Scripted gestures are a hand's: a press, a drag, a second finger that only
// counts, and the release; the input hub traces each, and a recording of them
// (the second finger by its number) replays to the same state and trace.
TEST(Replay, ScriptedGesturesWithTwoFingersAreTracedRecordedAndReplayed) {
  TempDir files;
  const std::vector<std::string> gestures = {"--press-at-frame",
                                             "60",
                                             "540",
                                             "1500",
                                             "--move-at-frame",
                                             "80",
                                             "700",
                                             "1500",
                                             "--press-at-frame",
                                             "90",
                                             "300",
                                             "1200",
                                             "1",
                                             "--release-at-frame",
                                             "100",
                                             "1",
                                             "--release-at-frame",
                                             "150"};
  std::vector<std::string> args = {"--headless", "--frames",      "200",      "--trace",
                                   "--data-dir", files.File("a"), "--record", files.File("rec")};
  args.insert(args.end(), gestures.begin(), gestures.end());
  auto recorded = RunRunner(args);
  ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
  for (const char* line :
       {"[frame 60] input: press 540 1500 touches 1", "[frame 80] input: drag start 700 1500",
        "[frame 90] input: extra finger down 300 1200 touches 2",
        "[frame 100] input: extra finger up 300 1200 touches 1",
        "[frame 150] input: release 700 1500 touches 0"})
    EXPECT_NE(recorded.err.find(line), std::string::npos) << line << "\n" << recorded.err;
  EXPECT_NE(files.Read("rec").find("90 down 300 720 left finger 1\n"), std::string::npos)
      << files.Read("rec");

  auto replayed = RunRunner(
      {"--headless", "--trace", "--data-dir", files.File("b"), "--replay", files.File("rec")});
  ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
  EXPECT_EQ(StateHash(replayed), StateHash(recorded));
  auto inputLines = [](const RunResult& r) {
    std::vector<std::string> lines;
    for (const auto& line : r.errLines())
      if (line.find("] input: ") != std::string::npos) lines.push_back(line);
    return lines;
  };
  EXPECT_EQ(inputLines(replayed), inputLines(recorded));
}

// What a run that crashed leaves: its inputs without the end line. The
// replay plays to the last input, says so, and stops.
TEST(Replay, ARecordingWithoutItsEndPlaysToItsLastInputAndStops) {
  TempDir files;
  files.Write("cut",
              "runner-replay 1\nseed 2\nscreen 1080 1920\n40 down 540 400 left\n"
              "45 up 540 400 left\n");
  auto r = RunRunner(
      {"--headless", "--trace", "--data-dir", files.File("data"), "--replay", files.File("cut")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("has no end line"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[frame 45] "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("[frame 46] "), std::string::npos) << r.err;
}

TEST(Replay, BadRecordingsAndCombinationsAreRefusedWithStatus2) {
  TempDir files;
  struct Case {
    std::string text;  // the recording; empty: no file at all
    std::vector<std::string> extra;
    std::string error;
  };
  const std::string head = "runner-replay 1\nseed 2\nscreen 1080 1920\n";
  const std::vector<Case> cases = {
      {"", {}, "No such file"},
      {"runner-replay 2\nseed 2\n", {}, "line 1: not a replay of this version"},
      {head + "5 down 10 10 left\n4 up 10 10 left\n", {}, "line 5: frame 4 comes after frame 5"},
      {head + "5 tap 10 10\n", {}, "line 4: expected \"FRAME down|move|up X Y\""},
      {head + "5 back 1\n", {}, "line 4: a back is \"FRAME back\""},
      {head + "5 pause after\n", {}, "line 4: a pause is \"FRAME pause [before]\""},
      {head + "5 down 10 nan left\n", {}, "line 4: X and Y must be numbers"},
      {head + "5 down 10 10 thumb\n", {}, "line 4: the button must be left, right or middle"},
      {head + "end 9 0123\n", {}, "line 4: expected \"end FRAME HASH\""},
      {"runner-replay 1\n5 move 1 1\n", {}, "line 2: an input before the seed and screen lines"},
      {head, {"--autoplay"}, "it takes no --seed, --autoplay, --tap-at-frame or gestures"},
      {head, {"--record", files.File("again")}, "--record and --replay cannot be used together"},
      {head + "end 18446744073709551615 0123456789abcdef\n",
       {},
       "line 4: the end frame 18446744073709551615 is beyond the last a replay plays"},
      {head + "200000000 move 1 1\n", {}, "line 4: frame 200000000 is beyond the last"},
      {head + "5 down 1 1 left finger x\n", {}, "line 4: a finger is a number from 0 to 99"},
      {head + "5 move 1 1 thumb 2\n", {}, "line 4: a move is \"FRAME move X Y [finger N]\""},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string name = "case" + std::to_string(i);
    if (!cases[i].text.empty()) files.Write(name, cases[i].text);
    std::vector<std::string> args{"--headless", "--frames", "5", "--replay", files.File(name)};
    args.insert(args.end(), cases[i].extra.begin(), cases[i].extra.end());
    auto r = RunRunner(args);
    EXPECT_EQ(r.exitCode, 2) << name << ": " << r.err;
    EXPECT_NE(r.err.find(cases[i].error), std::string::npos) << name << ": " << r.err;
  }
}

}  // namespace
