// `runner --check` and play on bad content: every error in one pass, each at
// its place, and hostile files refused with a clear error instead of an
// abort, a hang or a silent loss.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_runner.h"

namespace {

using testing_support::RunRunner;
using testing_support::TempDir;

// Keeps the lines of standard error that start with the "bad content" prefix, in their order, and
// strips those 21 characters. Lines with another prefix, such as "runner: error: ", are dropped,
// so tests of those search r.err directly.
std::vector<std::string> BadContentLines(const testing_support::RunResult& r) {
  std::vector<std::string> lines;
  for (auto& line : r.errLines())
    if (line.rfind("runner: bad content: ", 0) == 0) lines.push_back(line.substr(21));
  return lines;
}

TEST(CheckEveryError, FivePlantedMistakesGiveFiveErrorsAtTheirPlaces) {
  TempDir content;
  content.Write("assets.json", R"({"$schema": "content.schema.json",
 "assets": [
  {"type": "IntVariable", "name": "Coins", "defaultValue": 0},
  {"type": "IntVariabel", "name": "Gems"},
  {"type": "IntVariable", "name": "Lives", "defaultValu": 3}]})");
  // The misspelt "Labl" needs its sibling Label to exist, since the expected suggestion is that
  // entity's full path.
  content.Write("ui/canvas.json", R"({"scene": [{"name": "Canvas", "children": [
  {"name": "Gameplay", "children": [{"name": "Shop", "children": [
    {"name": "Label", "components": [{"type": "Text", "alignment": "middleCenter"}]},
    {"name": "Buy", "components": [{"type": "Button", "targetGraphic": "Canvas/Gameplay/Shop/Labl",
      "onClick": [{"target": "Coins", "method": "Add", "arg": "ten"}]}]}]}]}]}]})");
  auto r = RunRunner({"--check", content.path()});
  EXPECT_EQ(r.exitCode, 2);
  // Comparing whole lists also fixes the order, assets.json before ui/canvas.json, and fails on
  // any extra error that one mistake might set off.
  EXPECT_EQ(
      BadContentLines(r),
      (std::vector<std::string>{
          R"(assets.json:4:12: /assets/1/type (asset Gems): unknown asset type "IntVariabel" (did you mean "IntVariable"?))",
          R"(assets.json:5:59: /assets/2/defaultValu (asset Lives): unknown field "defaultValu" of IntVariable (did you mean "defaultValue"?))",
          R"(ui/canvas.json:3:68: /scene/0/children/0/children/0/children/0/components/0/alignment (Canvas/Gameplay/Shop/Label): expected one of UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight, got "middleCenter" (did you mean "MiddleCenter"?))",
          R"(ui/canvas.json:4:72: /scene/0/children/0/children/0/children/1/components/0/targetGraphic (Canvas/Gameplay/Shop/Buy): no entity at path "Canvas/Gameplay/Shop/Labl" in this tree (roots: Canvas) or templates (did you mean "Canvas/Gameplay/Shop/Label"?))",
          "ui/canvas.json:5:63: /scene/0/children/0/children/0/children/1/components/0/onClick/0/"
          "arg (Canvas/Gameplay/Shop/Buy): expected an integer, got a text",
      }))
      << r.err;
}

// What authors really get wrong, over the shipped content, in one run:
// each mistake one line with its file, line, column and pointer.
TEST(CheckEveryError, TheMistakesAuthorsMakeAreAllReportedInOneRun) {
  TempDir layer;
  // ClickSound and SegmentGapLeftWall are not defined in this layer; they come from the shipped
  // content, which --content leaves loaded. Renaming either there changes the errors expected
  // here.
  layer.Write("mistakes.json", R"({"templates": [
  {"name": "Mistakes", "components": [
    {"type": "Camera", "backgroundColor": {"r": 0.5, "g": 0.5, "b": 0.5, "a": 1.5}},
    {"type": "Camera"},
    {"type": "BackAction", "onBack": [
      {"target": "ClickSound", "method": "PlayLangKey", "arg": "fr"},
      {"target": "ClikSound", "method": "Play"},
      {"target": "ClickSound", "method": "Paly"}]}],
   "children": [{"name": "Eye", "components": [{"type": "VirtualCamera", "follow": "SegmentGapLeftWall/Target"}]}]}]})");
  layer.Write("comma.json",
              "{\"assets\": [\n  {\"type\": \"SimpleEvent\", \"name\": \"Late\"},\n]}");
  layer.Write(
      "comment.json",
      "{\"assets\": [\n  // the coins\n  {\"type\": \"SimpleEvent\", \"name\": \"Early\"}]}");
  auto r = RunRunner({"--check", "--content", layer.path()});
  EXPECT_EQ(r.exitCode, 2);
  // Files of this layer are reported with the folder's path in front, which changes from run to
  // run, so it is added to each expected line here rather than written in the table.
  const std::string at = layer.path() + "/";
  struct Case {
    const char* what;
    std::string line;
  } cases[] = {
      {"a trailing comma",
       "comma.json:2:42: /assets/1: a trailing comma before ']': JSON allows none (remove the "
       "',')"},
      {"a comment", "comment.json:2:3: /assets/0: a comment: JSON has no comments"},
      {"an alpha above 1",
       "mistakes.json:3:79: /templates/0/components/0/backgroundColor/a (Mistakes): a colour's a "
       "is 0 to 1, got 1.5"},
      {"a second component of a type held once",
       "mistakes.json:4:14: /templates/0/components/1/type (Mistakes): a second Camera: an entity "
       "holds one Camera at most"},
      {"a language key no sound set has",
       R"(mistakes.json:6:64: /templates/0/components/2/onBack/0/arg (Mistakes): no sound set of "ClickSound" has the language key "fr" (its keys: "default"))"},
      {"a misspelt asset in a call",
       R"(mistakes.json:7:18: /templates/0/components/2/onBack/1/target (Mistakes): no asset or entity named "ClikSound" (did you mean "ClickSound"?))"},
      {"a second bad call of the same list",
       R"(mistakes.json:8:42: /templates/0/components/2/onBack/2/method (Mistakes): AudioData has no operation "Paly" (did you mean "Play"?))"},
      {"the copy-paste trap",
       R"(mistakes.json:9:84: /templates/0/children/0/components/0/follow (Mistakes/Eye): the path "SegmentGapLeftWall/Target" reaches into the template "SegmentGapLeftWall", not into this one)"},
  };
  const auto lines = BadContentLines(r);
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string expected = at + c.line;
    // A match at position 0 means the line starts with the expected text; anything the runner adds
    // after it is ignored, and so is the order of the lines.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.rfind(expected, 0) == 0;
    })) << r.err;
  }
  // Each expected start names a different place, so no line can serve two cases. With every case
  // found, an equal count means no error was repeated or added.
  EXPECT_EQ(lines.size(), std::size(cases)) << r.err;
}

// Problems found once the fields are read (a component's checks, the lint)
// name their place like the reader's errors.
TEST(CheckEveryError, ChecksAfterReadingAndLintWarningsNameTheirPlace) {
  TempDir content;
  // The size is read without trouble and refused only by the component's own check, so the error
  // points at the component's opening brace, column 41, and not at the -1.
  content.Write("f.json", R"({"templates": [{"name": "Unused"}],
 "scene": [{"name": "E", "components": [{"type": "BoxCollider", "size": {"x": -1}}]}]})");
  auto r = RunRunner({"--check", content.path()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("runner: error: f.json:2:41: /scene/0/components/0 (E): BoxCollider: size "
                       "must not be negative"),
            std::string::npos)
      << r.err;
  // The same file is replaced by one whose only flaw is the unused template: a lint warning is
  // printed, but the status stays 0.
  content.Write("f.json", R"({"templates": [{"name": "Unused"}]})");
  r = RunRunner({"--check", content.path()});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(
      r.err.find(
          R"(runner: warning: f.json:1:16: /templates/0: template "Unused" is copied by nothing)"),
      std::string::npos)
      << r.err;
}

// Every ```json block of the README is content that --check accepts.
TEST(CheckEveryError, TheReadmeSamplesAreGoodContent) {
  // The path is relative, so the test depends on the working directory.
  std::ifstream in("README.md");
  ASSERT_TRUE(in) << "run from the repository's root";
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string readme = buffer.str();
  int samples = 0;
  for (size_t at = readme.find("```json\n"); at != std::string::npos;
       at = readme.find("```json\n", at + 1)) {
    // The opening fence "```json" and its line break are 8 characters. The sample ends at the next
    // three backticks, so it cannot contain any itself.
    const size_t start = at + 8, end = readme.find("```", start);
    ASSERT_NE(end, std::string::npos);
    // Each sample is checked in a folder of its own, so it must stand alone and cannot use a name
    // defined in another sample.
    TempDir content;
    content.Write("sample.json", readme.substr(start, end - start));
    auto r = RunRunner({"--check", content.path()});
    EXPECT_EQ(r.exitCode, 0) << "sample " << samples << ":\n" << r.err;
    ++samples;
  }
  // Without this the test would pass if the README had no such block, or if its fences were
  // written differently.
  EXPECT_GT(samples, 0);
}

TEST(CheckEveryError, ErrorsBeyondFiftyAreCounted) {
  TempDir content;
  std::string text = R"({"assets": [)";
  // The names V0 to V52 differ, so the text given for "val" is the only mistake in each asset: 53
  // assets, 53 errors.
  for (int i = 0; i < 53; ++i)
    text += std::string(i ? "," : "") + R"({"type": "IntVariable", "name": "V)" +
            std::to_string(i) + R"(", "val": "x"})";
  content.Write("a.json", text + "]}");
  auto r = RunRunner({"--check", content.path()});
  EXPECT_EQ(r.exitCode, 2);
  auto lines = BadContentLines(r);
  // 50 errors are printed in full and one last line counts the rest, 53 - 50 = 3. This must be an
  // ASSERT, because back() on an empty list is undefined.
  ASSERT_EQ(lines.size(), 51u) << r.err;
  EXPECT_EQ(lines.back(), "and 3 more errors");
}

TEST(CheckEveryError, AMisspeltSetNameGetsASuggestion) {
  TempDir data;
  // No content folder is given, so the suggestion "Coins" comes from the variables of the shipped
  // content.
  auto r =
      RunRunner({"--headless", "--frames", "1", "--data-dir", data.path(), "--set", "Coinz=5"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find(R"(runner: --set: no variable named "Coinz" (did you mean "Coins"?))"),
            std::string::npos)
      << r.err;
}

// Each hostile file alone in a folder: `--check` ends with status 2 and one
// short error naming the file, the place and the fault.
TEST(HostileContent, EachIsAClearErrorWithItsPlace) {
  // Built by count, because a std::string made from the literal "\0" would stop at the NUL and be
  // empty.
  const std::string nul(1, '\0');
  // 1048576 bytes, the number the messages below repeat after the first 80 characters of the name.
  // The misspelt reference adds an "x", hence its 1048577.
  const std::string huge(1 << 20, 'n');
  struct Case {
    const char* what;
    std::string text;
    // Searched for anywhere in standard error, so an entry may give only the telling part. For the
    // deep nesting that is column 65: the 65th bracket is refused, long before the 100000th.
    std::string expected;
  } cases[] = {
      {"deep nesting", std::string(100000, '['), "f.json:1:65: /0/0/0/"},
      {"invalid UTF-8 in a name",
       "{\"assets\": [{\"type\": \"SimpleEvent\", \"name\": \"A\xff\"}]}",
       "f.json:1:47: /assets/0/name: ill-formed UTF-8 in a text"},
      {"invalid UTF-8 in a text",
       "{\"scene\": [{\"name\": \"L\", \"components\": [{\"type\": \"Text\", \"text\": "
       "\"\xed\xa0\x80\"}]}]}",
       "f.json:1:67: /scene/0/components/0/text: ill-formed UTF-8 in a text"},
      {"a NUL byte after the content", R"({"assets": []})" + nul + " garbage {{{{",
       "f.json:1:15: /: a NUL byte (content files are text)"},
      {"a NUL character in a name", R"({"assets": [{"type": "SimpleEvent", "name": "A\u0000"}]})",
       R"(f.json:1:47: /assets/0/name: \u0000 (a NUL character) in a text)"},
      {"a duplicate key", R"({"assets": [{"type": "SimpleEvent", "name": "A"}], "assets": []})",
       R"(f.json:1:52: /assets: duplicate key "assets")"},
      {"a number no double holds", "1e999", "f.json:1:1: /: the number 1e999 is beyond the range"},
      {"an integer beyond the field's range", R"({"scene": [{"name": "E", "layer": 4294967296}]})",
       "f.json:1:35: /scene/0/layer (E): integer 4294967296 out of range"},
      {"a float beyond the field's range",
       R"({"assets": [{"type": "FloatVariable", "name": "A", "val": -1e39}]})",
       "f.json:1:59: /assets/0/val (asset A): "},
      {"a template that holds itself",
       R"({"templates": [{"name": "T", "children": [{"name": "C", "template": "T"}]}]})",
       R"(f.json:1:69: /templates/0/children/0/template (T/C): unknown member "template" of an entity)"},
      {"a megabyte-long name",
       R"({"assets": [{"type": "SimpleEvent", "name": ")" + huge +
           R"("}, {"type": "SimpleEvent", "name": ")" + huge + R"("}]})",
       "duplicate asset name \"" + std::string(80, 'n') +
           "...\" (1048576 bytes) (first defined in f.json:1:45)"},
      {"a megabyte-long misspelt reference",
       R"({"assets": [{"type": "IntVariable", "name": ")" + huge +
           R"("}, {"type": "VariablesSaveHandler", "name": "S", "_variables": [")" + huge +
           R"(x"]}]})",
       "/assets/1/_variables/0 (asset S): no asset named \"" + std::string(80, 'n') +
           "...\" (1048577 bytes) (did you mean \"" + std::string(80, 'n') +
           "...\" (1048576 bytes)?)"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir content;
    content.Write("f.json", c.text);
    auto r = RunRunner({"--check", content.path()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("runner: bad content: "), std::string::npos) << r.err.substr(0, 500);
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err.substr(0, 500);
    // Holds the messages to a short quotation: printing a megabyte-long name or the whole nested
    // path would exceed this at once. The failure texts are cut to 500 characters for the same
    // reason.
    EXPECT_LT(r.err.size(), 2000u) << r.err.substr(0, 500);
  }
}

TEST(HostileContent, AFileLargerThanSixteenMegabytesIsRefusedByItsSize) {
  TempDir content;
  // This text alone is exactly 16777216 bytes, the most allowed. The two spaces added on writing
  // make it 16777218, just over the limit, and as a padded pair of braces it is still valid JSON,
  // so its size is what gets it refused.
  std::string big(16u << 20, ' ');
  big.front() = '{';
  big.back() = '}';
  content.Write("big.json", big + "  ");
  auto r = RunRunner({"--check", content.path()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("runner: bad content: big.json:1:1: /: the file is 16777218 bytes, more "
                       "than a content file may hold (16777216 bytes)"),
            std::string::npos)
      << r.err;
}

}  // namespace
