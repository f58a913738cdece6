// Whole-game runs of the shipped content: start-up order, checks of content
// folders, pause and resume, the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "tests/e2e/run_runner.h"

namespace {

using testing_support::RunRunner;
using testing_support::TempDir;

// Matches the whole line, not a part of it, and gives the index of its first occurrence. A missing
// line gives SIZE_MAX, which is above every real index, so an order check such as EXPECT_LT(awake,
// start) would pass with `start` absent. Callers therefore assert that each index is not SIZE_MAX
// before they compare.
size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
  auto it = std::find(lines.begin(), lines.end(), line);
  return it == lines.end() ? SIZE_MAX : static_cast<size_t>(it - lines.begin());
}

TEST(Startup, HeadlessRunPrintsTheStartUpInOrderAndExitsZero) {
  TempDir data;
  auto r = RunRunner({"--headless", "--frames", "30", "--data-dir", data.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto lines = r.outLines();
  size_t awake = IndexOf(lines, ": Awake event invoked");
  size_t start = IndexOf(lines, ": Start event invoked");
  size_t all = IndexOf(lines, ": <color=#FFFF00>ALL systems handled!</color>");
  ASSERT_NE(awake, SIZE_MAX) << r.out;
  ASSERT_NE(start, SIZE_MAX) << r.out;
  ASSERT_NE(all, SIZE_MAX) << r.out;
  EXPECT_LT(awake, start);
  // Each system's BEGIN comes a frame after its pass, then its END.
  size_t begins = 0, ends = 0;
  // Begin and end lines are matched by their tail because each starts with its own system's name
  // and colour markup. Every begin is held to the position of the "ALL systems handled!" line, so
  // one printed during the pass fails by its index.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("</color> Initialization BEGIN!") != std::string::npos) {
      ++begins;
      EXPECT_GT(i, all) << "begin lines arrive through the dispatcher, after the pass";
    }
    if (lines[i].find("</color> Initialization END!") != std::string::npos) ++ends;
  }
  // The loop would pass over output with no such lines at all; the minimum counts make sure it had
  // something to check.
  EXPECT_GE(begins, 2u);
  EXPECT_GE(ends, 2u);
  // A plain run keeps standard error empty; the event lines the trace test reads there come with
  // --trace.
  EXPECT_EQ(r.err, "");
}

TEST(Startup, PauseAndResumeFromTheCommandLine) {
  TempDir data;
  auto r = RunRunner({"--headless", "--frames", "10", "--pause-at-frame", "3", "--resume-at-frame",
                      "5", "--data-dir", data.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto lines = r.outLines();
  size_t paused = IndexOf(lines, ": Pause event invoked with value: True");
  size_t resumed = IndexOf(lines, ": Pause event invoked with value: False");
  ASSERT_NE(paused, SIZE_MAX) << r.out;
  ASSERT_NE(resumed, SIZE_MAX) << r.out;
  EXPECT_LT(paused, resumed);
  // The quit line has to be the very last one, so anything printed after it fails. The asserts
  // above have already shown that `lines` is not empty, which back() requires.
  EXPECT_EQ(lines.back(), ": Quit event invoked");
}

TEST(Startup, TraceWritesRaisedEventsWithTheirFrame) {
  TempDir data;
  // Values may follow their options after '=' too.
  auto r = RunRunner({"--headless", "--frames=3", "--trace", "--data-dir=" + data.path()});
  ASSERT_EQ(r.exitCode, 0);
  // Frames count from 1 and the last one is included: with --frames=3 the trace has a line for
  // frame 3 and none for frame 4.
  EXPECT_NE(r.err.find("[frame 3] "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("[frame 4] "), std::string::npos) << r.err;
  // The opening parenthesis belongs to the search: it ends the event's name, so a longer name that
  // merely begins with AppStart does not match. The listener count behind it is left out, so that
  // adding a listener does not break the test.
  EXPECT_NE(r.err.find("[frame 1] event AppStart ("), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("event AllSystemsHandled ("), std::string::npos) << r.err;
}

TEST(Check, AcceptsTheShippedContentAndRefusesABrokenFolder) {
  auto good = RunRunner({"--check", "content"});
  EXPECT_EQ(good.exitCode, 0) << good.err;

  TempDir broken;
  // The test damages a copy, so the shipped folder stays intact for the other tests that run on
  // it.
  std::filesystem::copy("content", broken.path(), std::filesystem::copy_options::recursive);
  // Replaces the whole file with a single asset whose type is misspelt. Positions in the message
  // are line:column counted from 1: in this text the opening quote of "SimpleEvnt" is the 22nd
  // character, hence 1:22. Changing the text before it moves the column.
  broken.Write("core/lifecycle.json",
               R"({"assets": [{"type": "SimpleEvnt", "name": "AppAwake"}]})");
  auto bad = RunRunner({"--check", broken.path()});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("core/lifecycle.json:1:22: /assets/0/type (asset AppAwake): unknown "
                         "asset type \"SimpleEvnt\" (did you mean \"SimpleEvent\"?)"),
            std::string::npos)
      << bad.err;
}

TEST(Check, AMisspeltFileNameIsNamedAndItsMissingAssetsRefuseTheFolder) {
  TempDir broken;
  std::filesystem::copy("content", broken.path(), std::filesystem::copy_options::recursive);
  // The file keeps its content and loses only its extension. Two messages must follow: one naming
  // the file that was not read, and one for a reference to an asset that it would have supplied.
  std::filesystem::rename(broken.File("core/lifecycle.json"), broken.File("core/lifecycle.jsn"));
  auto r = RunRunner({"--check", broken.path()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("core/lifecycle.jsn: not read"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("no asset named \"App"), std::string::npos) << r.err;
}

TEST(Check, BadContentStopsTheGameWithStatusTwoAndWritesNothing) {
  TempDir content, data;
  // For an unknown field the position is that of its value, not of its name: the 1 after "oops" is
  // the 58th character, hence 1:58 in the expected message.
  content.Write("a.json", R"({"assets": [{"type": "SimpleEvent", "name": "X", "oops": 1}]})");
  auto r = RunRunner(
      {"--headless", "--frames", "5", "--content", content.path(), "--data-dir", data.path()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(
      r.err.find("a.json:1:58: /assets/0/oops (asset X): unknown field \"oops\" of SimpleEvent"),
      std::string::npos)
      << r.err;
  // A refusal must come before anything is saved, so the data folder is still as empty as TempDir
  // made it.
  EXPECT_TRUE(std::filesystem::is_empty(data.path()));
}

}  // namespace

namespace {

// The shipped canvas: the pause button (top right, in pixels of a 1080 x 1920
// screen, origin top left) opens the pause popup and stops the game's time;
// Resume closes it; escape opens it again and closes it.
TEST(Screens, PauseOpensThePopupAndStopsTimeResumeAndEscapeCloseIt) {
  TempDir data;
  auto r = RunRunner({"--headless",
                      "--frames",
                      "200",
                      "--trace",
                      "--data-dir",
                      data.path(),
                      "--tap-at-frame",
                      "10",
                      "940",
                      "110",
                      "--tap-at-frame",
                      "80",
                      "540",
                      "990",
                      "--key-at-frame",
                      "120",
                      "escape",
                      "--key-at-frame",
                      "160",
                      "escape"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> ui;
  // Keeps three kinds of trace line and drops the rest, so unrelated events can change without
  // touching this test.
  for (auto& line : r.errLines())
    if (line.find("] ui state ") != std::string::npos ||
        line.find("] screen ") != std::string::npos ||
        line.find("] game time") != std::string::npos)
      ui.push_back(line);
  // Compares the full list, so an extra, missing or reordered line fails. Each input takes effect
  // in its own frame, and within a frame the state changes first, then the game's time, then the
  // screen. Frame 1 has no time line, as opening Gameplay neither stops nor restarts it.
  EXPECT_EQ(ui, (std::vector<std::string>{
                    "[frame 1] ui state Gameplay", "[frame 1] screen Gameplay opened",
                    "[frame 10] ui state Pause", "[frame 10] game time stopped",
                    "[frame 10] screen Pause opened", "[frame 80] ui state Gameplay",
                    "[frame 80] game time runs", "[frame 80] screen Pause closed",
                    "[frame 120] ui state Pause", "[frame 120] game time stopped",
                    "[frame 120] screen Pause opened", "[frame 160] ui state Gameplay",
                    "[frame 160] game time runs", "[frame 160] screen Pause closed"}));
}

}  // namespace

namespace {

TEST(CommandLine, BadOptionsAreRefusedWithAReason) {
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  } cases[] = {
      {{"--frames", "ten"}, "--frames expects a whole number, got \"ten\""},
      {{"--frames"}, "--frames needs 1 value"},
      {{"--set", "Coins"}, "--set expects NAME=VALUE, got \"Coins\""},
      {{"--resume-at-frame", "3"}, "--resume-at-frame needs --pause-at-frame"},
      {{"--tap-at-frame", "1", "x", "2"}, "--tap-at-frame expects N X Y with X and Y in pixels"},
      {{"--set", "Nobody=3", "--frames", "1"}, "--set: no variable named \"Nobody\""},
      {{"--fly"}, "unknown option \"--fly\""},
      {{"--headless", "--screenshot", "shot.png"},
       "--screenshot needs a window; it cannot be used with --headless"},
      {{"--screenshot", "/no/such/folder/shot.png"},
       "--screenshot: there is no folder \"/no/such/folder\""},
      {{"--key-at-frame", "3", "f"}, "--key-at-frame knows the keys escape, space, enter, up,"},
      {{"--key-up-at-frame", "5", "left"}, "--key-up-at-frame 5 left: that key is not down"},
      {{"--key-at-frame", "5", "left", "--key-up-at-frame", "5", "left"},
       "a key is held for at least one frame"},
      {{"--key-at-frame", "5", "escape", "--key-up-at-frame", "6", "escape"},
       "escape is a press, not held"},
      {{"--replay", "r.txt", "--key-at-frame", "1", "space"}, "it takes no --seed"},
      {{"--window-size", "960"}, "--window-size expects WxH with sides of 64 to 16384"},
      {{"--window-size", "20x20"}, "--window-size expects WxH"},
      {{"--window-size", "960x540", "--headless"}, "--window-size sizes the window"},
      {{"--safe-area", "0,60,0"}, "--safe-area expects four whole numbers of 0 to 16384"},
      {{"--safe-area", "0,60,0,0,5"}, "--safe-area expects four whole numbers"},
      {{"--safe-area", "0,-6,0,0"}, "--safe-area expects four whole numbers"},
      {{"--safe-area", "0,60,0,0", "--headless"}, "--safe-area is a part of the window"},
      // An option where a value belongs is refused, not taken as the value.
      {{"--data-dir", "--headless"}, "--data-dir needs a value, got the option \"--headless\""},
      {{"--data-dir=--headless"}, "--data-dir needs a value, got the option \"--headless\""},
      {{"--frames=ten"}, "--frames expects a whole number, got \"ten\""},
      {{"--levles", "3"}, "unknown option \"--levles\" (did you mean \"--levels\"?)"},
      {{"--content", "README.md"}, "\"README.md\" is a file"},
      {{"--headless", "stray"}, "unexpected argument \"stray\""},
      {{"--press-at-frame", "1", "2"}, "--press-at-frame needs 3 values"},
      {{"--release-at-frame", "3", "12"}, "a FINGER is 0 to 9, got 12"},
      {{"--replay", "r.txt", "--press-at-frame", "1", "2", "3"}, "it takes no --seed"},
  };
  // Each reason is searched for as a part of standard error, so a case may give just the start of
  // a long message. Status 2 is the same one that bad content gives.
  for (auto& c : cases) {
    auto r = RunRunner(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.reason;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
}

// The flags a text names: every "--word" in it.
std::set<std::string> FlagsIn(const std::string& text) {
  std::set<std::string> flags;
  // Takes the longest run of lower-case letters and dashes, so "--window-size" stays whole and
  // "--frames=3" gives "--frames". The regex needs a name of its own because the iterator keeps a
  // pointer to it for the whole loop.
  std::regex flag(R"(--[a-z][a-z-]*)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), flag); it != std::sregex_iterator();
       ++it)
    flags.insert(it->str());
  return flags;
}

// A file that cannot be opened gives an empty string and no error, so callers have to check what
// they got.
std::string ReadSourceFile(const std::string& name) {
  std::ifstream in(name);  // the tests run in the source folder
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CommandLine, HelpGivesEveryOptionOneLineAndTheReadmeTableAgrees) {
  auto r = RunRunner({"--help"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // One line per option: "  --flag ARGS  what it does".
  std::set<std::string> helped;
  for (const auto& line : r.outLines()) {
    std::smatch m;
    // An option line is two spaces, the flag, any number of upper-case arguments (optionally in
    // brackets), then at least two spaces and the description. "  --frames N  text" gives
    // "--frames". A line of another shape, such as one with a lower-case letter in an argument, is
    // skipped here; the last check of this test catches its flag.
    if (std::regex_match(line, m, std::regex(R"(  (--[a-z-]+)( \[?[A-Z=]+\]?)*  +\S.*)"))) {
      EXPECT_TRUE(helped.insert(m[1]).second) << "two lines for " << m[1];
    }
  }
  // The parser knows every flag the help names (given last and without its
  // values, it runs one frame or asks for them).
  TempDir data;
  for (const auto& flag : helped) {
    // Only the text of the error counts, not the status: a flag that needs values is rightly
    // refused here with "needs 1 value" or the like.
    auto known = RunRunner({"--headless", "--frames", "1", "--data-dir", data.path(), flag});
    EXPECT_EQ(known.err.find("unknown option"), std::string::npos) << flag << ": " << known.err;
  }
  // The README's option table: the first cell of each row.
  std::set<std::string> documented;
  std::string readme = ReadSourceFile("README.md");
  ASSERT_FALSE(readme.empty());
  // Captures from the opening backtick to the next '|', so flags mentioned in a row's later cells
  // do not count. A first cell may name several flags; FlagsIn takes them all.
  std::regex row(R"(\n\| (`--[^|]*)\|)");
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), row);
       it != std::sregex_iterator(); ++it)
    for (const auto& flag : FlagsIn((*it)[1])) documented.insert(flag);
  // Equality works both ways: an option missing from the README fails, and so does a README row
  // for an option that the help lacks.
  EXPECT_EQ(helped, documented);
  EXPECT_EQ(FlagsIn(r.out), helped) << "a flag named in the help has no line of its own";
}

TEST(CommandLine, VersionIsTheProjectVersion) {
  std::smatch m;
  std::string cmake = ReadSourceFile("CMakeLists.txt");
  // The match holds iterators into `cmake`, so that string must outlive the last use of m[1]. An
  // unreadable CMakeLists.txt gives an empty text and fails here.
  ASSERT_TRUE(std::regex_search(cmake, m, std::regex(R"(project\(\S+ VERSION ([0-9.]+))")));
  auto r = RunRunner({"--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "runner " + m[1].str() + "\n");
}

}  // namespace
