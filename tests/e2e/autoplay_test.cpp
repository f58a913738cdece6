// The built-in player plays the shipped game headless: it presses, steers,
// meets the level's outcome and taps the result screen's button; --levels
// ends the run, the progress it made is saved and the next run goes on from it.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/run_runner.h"

namespace {

using testing_support::RunRunner;
using testing_support::TempDir;

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The saved level counter: {"LevelIndex":"{\"defaultValue\":0,\"val\":N}", ...}.
int SavedLevel(const TempDir& data) {
  std::string file = data.Read("data.pv");
  size_t key = file.find("\"LevelIndex\"");
  size_t val = file.find("val\\\":", key);
  if (key == std::string::npos || val == std::string::npos) return -1;
  return std::stoi(file.substr(val + 6));
}

TEST(Autoplay, PlaysLevelsThroughThePointerAndKeepsItsProgress) {
  TempDir data;
  auto r = RunRunner({"--headless", "--autoplay", "--levels", "3", "--frames", "20000", "--seed",
                      "7", "--trace", "--data-dir", data.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Three levels ended, each after a press, and each result screen was answered.
  EXPECT_GE(Count(r.err, "] autoplay press"), 3);
  const int continued = Count(r.err, "] autoplay tap continue");
  const int retried = Count(r.err, "] autoplay tap try again");
  EXPECT_EQ(continued + retried, 3) << r.err;
  EXPECT_NE(r.out.find("runner: " + std::to_string(continued) + " levels completed, " +
                       std::to_string(retried) + " failed"),
            std::string::npos)
      << r.out;
  // One line per level, in play order, before the summary: the first level
  // of a fresh save is level 1, made from the first template.
  std::vector<std::string> levelLines;
  for (const auto& line : r.outLines())
    if (line.rfind("runner: level ", 0) == 0) levelLines.push_back(line);
  ASSERT_EQ(levelLines.size(), 3u) << r.out;
  EXPECT_EQ(levelLines[0].rfind("runner: level 1 (template Level1): ", 0), 0u) << levelLines[0];
  for (const auto& line : levelLines)
    EXPECT_TRUE(std::regex_match(
        line,
        std::regex(
            R"(runner: level \d+ \(template \w+\): (complete|failed) in \d+\.\d s, limbs lost \d+)")))
        << line;
  // Each continue raised the counter and asked for a save.
  EXPECT_EQ(SavedLevel(data), continued);

  // The next run starts at the saved level.
  auto next = RunRunner({"--headless", "--frames", "5", "--trace", "--data-dir", data.path()});
  ASSERT_EQ(next.exitCode, 0) << next.err;
  EXPECT_NE(next.err.find("] level " + std::to_string(continued) + " spawned"), std::string::npos)
      << next.err;
}

// Levels 1 to 5 bring gaps at either side, walls in the middle, a zigzag of
// walls, blades, a bar across the course and a sliding block, at rising
// speeds: the player gets through them all, steering only by the pointer,
// with a few tries to spare.
TEST(Autoplay, CompletesTheFirstFiveLevels) {
  TempDir data;
  auto r = RunRunner({"--headless", "--autoplay", "--levels", "10", "--frames", "40000", "--seed",
                      "3", "--trace", "--data-dir", data.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_GE(SavedLevel(data), 5) << r.out;
  for (const char* level : {"Level2", "Level3", "Level4", "Level5", "Level6"})
    EXPECT_NE(r.err.find(std::string("spawned (") + level + ")"), std::string::npos) << level;
  // It never let go while running: a release fails the level at once.
  EXPECT_EQ(Count(r.err, "] autoplay release"),
            Count(r.err, "] autoplay tap continue") + Count(r.err, "] autoplay tap try again"));
}

// From level 11 on the course brings bars at shin height on either side,
// saws at foot height, blades over the centre and blades on the side walls:
// what the player loses is spread over both arms and both legs, and no boss
// level is lost at its shut finish (the boss draws the shots).
TEST(Autoplay, LimbsLostAreSpreadOverArmsAndLegs) {
  TempDir data;
  auto r = RunRunner({"--headless", "--autoplay", "--levels", "40", "--frames", "200000", "--seed",
                      "7", "--set", "LevelIndex=10", "--trace", "--data-dir", data.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::map<std::string, int> lost;
  int total = 0;
  for (const char* part : {"ArmL", "ArmR", "LegL", "LegR"}) {
    lost[part] = Count(r.err, std::string("] limb lost ") + part + "\n");
    total += lost[part];
  }
  for (const auto& [part, n] : lost) EXPECT_GE(n, 2) << part << " is hardly ever lost";
  ASSERT_GT(total, 0);
  const int arms = lost["ArmL"] + lost["ArmR"], legs = lost["LegL"] + lost["LegR"];
  EXPECT_GE(arms * 7, total) << "arms " << arms << " of " << total;
  EXPECT_GE(legs * 7, total) << "legs " << legs << " of " << total;
  EXPECT_EQ(Count(r.err, "/BossFinish/Barrier hit"), 0) << "a boss level lost at its barrier";
}

TEST(Autoplay, ARunRepeatsExactlyWithTheSameSeed) {
  TempDir a, b;
  auto first = RunRunner({"--headless", "--autoplay", "--levels", "2", "--frames", "12000",
                          "--seed", "3", "--trace", "--data-dir", a.path()});
  auto second = RunRunner({"--headless", "--autoplay", "--levels", "2", "--frames", "12000",
                           "--seed", "3", "--trace", "--data-dir", b.path()});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(second.exitCode, 0) << second.err;
  // The traces match line for line but for the data folder's name.
  auto strip = [](std::string text, const std::string& folder) {
    for (size_t at; (at = text.find(folder)) != std::string::npos;) text.erase(at, folder.size());
    return text;
  };
  EXPECT_EQ(strip(first.err, a.path()), strip(second.err, b.path()));
}

}  // namespace
