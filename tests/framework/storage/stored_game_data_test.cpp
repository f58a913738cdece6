/*
 * Saves a list of reactive variables as one JSON text and checks that loading or resetting brings
 * back the right values, notifications and log lines. The fixture creates the variables in an
 * asset database and puts pointers to them in StoredGameData's list. Save writes each variable's
 * own text as a string under its name, so an inner object is escaped a second time. Load works in
 * list order, whatever the order of the text, and a variable notifies as soon as it is set.
 */
#include "framework/storage/stored_game_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "framework/variables/typed_variables.h"
#include "framework/variables/upgrade_system.h"
#include "platform/assets/asset_database.h"
#include "tests/framework/storage/storage_fixture.h"

namespace {

using namespace MIRN::Systems::Core::ReactiveVariables;
using engine::Severity;

struct TestTrack : UpgradeSystem {};

// Starts each test with Coins at 120 and Speed at level 3, listed in that order. Tests that expect
// nothing to change compare with these two numbers.
class SaveFile : public storage_testing::StorageFixture {
 protected:
  void SetUp() override {
    StorageFixture::SetUp();
    engine::TypeRegistry::Global().Register<TestTrack, UpgradeSystem>("TestTrack");
    coins = db.Create<IntVariable>("Coins");
    speed = db.Create<TestTrack>("Speed");
    coins->SetValEventless(120);
    speed->SetCurrentLevelIndex(3);
    data.dataVariables() = {coins, speed};
  }
  // Records which variables notified, in order.
  void Record(Variable& v) {
    // The callback keeps references to v and to the fixture, so both must outlive it. Recording
    // one variable twice would note each change twice, which is why tests that loop clear
    // onValueChanged at the end of a round.
    v.onValueChanged.Add({nullptr, &v, [this, &v] { notified.push_back(v.name()); }});
  }

  // Declared before data and so destroyed after it, since data holds plain pointers to variables
  // created here.
  engine::AssetDatabase db;
  IntVariable* coins = nullptr;
  TestTrack* speed = nullptr;
  StoredGameData data;
  std::vector<std::string> notified;
};

TEST_F(SaveFile, WritesOneLineInListOrderWithEscapedInnerObjects) {
  const std::string saved = data.Save();
  EXPECT_EQ(saved, R"({"Coins":"{\"defaultValue\":0,\"val\":120}","Speed":"3"})");
  EXPECT_TRUE(Lines().empty()) << "announced only once the text is stored";
  data.AnnounceSaved(saved);
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{R"(Added data [Coins - {"defaultValue":0,"val":120}])",
                                      "Added data [Speed - 3]"}));
  for (auto& line : Records()) EXPECT_EQ(line.severity, Severity::Info);
}

TEST_F(SaveFile, EmptyListWritesAnEmptyObject) {
  data.dataVariables().clear();
  EXPECT_EQ(data.Save(), "{}");
}

TEST_F(SaveFile, TwoSavesWithoutAChangeAreIdentical) {
  auto* spot = db.Create<Vector3Variable>("Spot");
  spot->SetValEventless({0.1f, -2.5f, 1e-7f});
  data.dataVariables().push_back(spot);
  const std::string first = data.Save();
  EXPECT_EQ(data.Save(), first);
}

TEST_F(SaveFile, NamesAndTextsAreEscapedToAsciiAndReadBackUnchanged) {
  auto* label = db.Create<StringVariable>("Gold \"\xC3\x84\" / \\");
  label->SetValEventless("a/\xC3\xA9\n\t\x01\xF0\x9F\x98\x80");
  auto* speedFactor = db.Create<FloatVariable>("Factor");
  speedFactor->SetValEventless(0.1f);
  // Neither 0.1 nor one third is exact in binary. The text holds just enough digits, 0.1 and
  // 0.33333334, to read back as the same floats, so the checks after Load can demand equality.
  speedFactor->defaultValue = 1.0f / 3.0f;
  data.dataVariables() = {label, speedFactor};
  const std::string text = data.Save();
  EXPECT_EQ(
      text,
      R"({"Gold \"\u00c4\" / \\":"{\"defaultValue\":\"\",\"val\":\"a/\\u00e9\\n\\t\\u0001\\ud83d\\ude00\"}",)"
      R"("Factor":"{\"defaultValue\":0.33333334,\"val\":0.1}"})");
  for (char c : text) EXPECT_TRUE(c >= 32 && c <= 126) << int(c);

  const std::string labelValue = label->Value();
  label->SetValEventless("changed");
  speedFactor->SetValEventless(9);
  speedFactor->defaultValue = 9;
  data.Load(text);
  EXPECT_EQ(label->Value(), labelValue);
  EXPECT_EQ(speedFactor->Value(), 0.1f);
  EXPECT_EQ(speedFactor->defaultValue, 1.0f / 3.0f);
}

// Names are checked for bytes to escape several at a time: a byte that needs
// an escape is found wherever it stands, in a word or in the bytes after the last.
TEST_F(SaveFile, ANameIsEscapedWhereverItsByteToEscapeStands) {
  const std::string needsEscape[] = {"\"", "\\", "\x7F", "\x1F", "\xC3\x84"};
  for (size_t length = 1; length <= 20; ++length)
    for (const std::string& special : needsEscape)
      for (size_t at = 0; at < length; ++at) {
        std::string name(length, 'n');
        name.replace(at, 1, special);
        coins->SetName(name);
        const std::string saved = data.Save();
        std::string key;
        engine::JsonWriter::AppendEscaped(key, name);
        // Index 1 skips the opening brace. The key built here includes its quotes, so they are
        // compared too.
        ASSERT_EQ(saved.substr(1, key.size()), key) << saved;
        // Coins goes to 0 first, so reading 120 again proves that Load matched the escaped key to
        // the renamed variable.
        coins->SetValEventless(0);
        data.Load(saved);
        ASSERT_EQ(coins->Value(), 120) << saved;
      }
}

TEST_F(SaveFile, LoadOverwritesListedVariablesAndNotifiesInListOrder) {
  auto* level = db.Create<IntVariable>("Level");
  data.dataVariables().push_back(level);
  int speedSeenByCoins = -1;
  coins->onValueChanged.Add(
      {nullptr, this, [&] { speedSeenByCoins = speed->CurrentLevelIndex(); }});
  for (Variable* v : std::vector<Variable*>{coins, speed, level}) Record(*v);
  coins->defaultValue = 4;

  // The text puts Speed before Coins, has spaces around -2, a key that no listed variable has, and
  // no Level. The spaces are accepted, Other is ignored without a warning, and Level does not
  // notify.
  data.Load(R"({"Speed":" -2 ","Other":"{}","Coins":"{\"val\":7}"})");

  EXPECT_EQ(coins->Value(), 7);
  EXPECT_EQ(coins->defaultValue, 4) << "fields without a member keep their values";
  EXPECT_EQ(speed->CurrentLevelIndex(), -2);
  EXPECT_EQ(notified, (std::vector<std::string>{"Coins", "Speed"}));
  EXPECT_EQ(speedSeenByCoins, 3) << "later variables still hold their old values";
  EXPECT_TRUE(Lines().empty());
}

// The reader keeps its buffers between loads; a load run by a listener of
// another must not read over the file the outer load is still reading.
TEST_F(SaveFile, AListenerThatLoadsAnotherTextLeavesTheOuterLoadItsOwnFile) {
  auto* level = db.Create<IntVariable>("Level");
  data.dataVariables() = {coins, level};
  const std::string outer =
      R"({"Coins":"{\"defaultValue\":0,\"val\":7}","Level":"{\"defaultValue\":0,\"val\":9}"})";
  // Starts a second load from inside the notification for Coins. That load sets Coins again and so
  // re-enters Run; ran is set beforehand, which stops the recursion there.
  struct InnerLoad {
    StoredGameData& data;
    IntVariable& level;
    bool ran = false;
    int levelSeen = 0;
    void Run() {
      if (ran) return;
      ran = true;
      data.Load(R"({"Coins":"{\"val\":1}","Level":"{\"val\":2}"})");
      levelSeen = level.Value();
    }
  } innerLoad{data, *level};
  coins->onValueChanged.Add({nullptr, &innerLoad, [&innerLoad] { innerLoad.Run(); }});
  // The outer load sets Coins to 7, which notifies; the inner load then sets Coins to 1 and Level
  // to 2; back in the outer load, Level becomes 9.
  EXPECT_EQ(data.Load(outer), StoredGameData::LoadResult::Loaded);
  ASSERT_TRUE(innerLoad.ran);
  EXPECT_EQ(innerLoad.levelSeen, 2);
  EXPECT_EQ(coins->Value(), 1) << "the inner load came last for Coins";
  EXPECT_EQ(level->Value(), 9) << "the outer load went on with its own file";
  // Once both have ended, the kept buffers serve the next load as before.
  EXPECT_EQ(data.Load(outer), StoredGameData::LoadResult::Loaded);
  // ran is still true, so no inner load follows and Coins keeps the 7.
  EXPECT_EQ(coins->Value(), 7);
}

TEST_F(SaveFile, LoadedDefaultIsWhatResetReturnsTo) {
  coins->defaultValue = 0;
  data.Load(R"({"Coins":"{\"defaultValue\":50,\"val\":7}"})");
  data.Reset();
  EXPECT_EQ(coins->Value(), 50);
}

TEST_F(SaveFile, TrackTextThatIsNotAnIntLoadsAsLevelZeroAndNotifies) {
  // A track does not take the nearest value as an IntVariable does: 99999999999 gives level 0, not
  // the largest int.
  for (const char* stored : {"abc", "", "99999999999", "1.5"}) {
    notified.clear();
    speed->SetCurrentLevelIndex(3);
    // Recording starts after the level is back at 3, so only what Load sends is counted.
    Record(*speed);
    data.Load(std::string(R"({"Speed":")") + stored + "\"}");
    EXPECT_EQ(speed->CurrentLevelIndex(), 0) << stored;
    EXPECT_FALSE(notified.empty()) << stored;
    speed->onValueChanged.Clear();
  }
}

TEST_F(SaveFile, UnusableFilesChangeNothing) {
  // A parser that calls itself for each bracket could run out of stack on this depth.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The Coins text lacks its closing quote and brace, and no part of it is used. The garbage is
  // given its length because its leading zero byte would otherwise end the string at once.
  for (std::string text :
       {std::string(""), std::string("   "), std::string("[1,2]"), std::string("42"),
        std::string("{}"), std::string("\"text\""), std::string("null"),
        std::string(R"({"Coins":"{\"val\":7})"), std::string("\x00\xff garbage", 10), deep}) {
    console.sink().Clear();
    Record(*coins);
    data.Load(text);
    EXPECT_EQ(Lines(), std::vector<std::string>{"No data found. Data system continues"})
        << text.substr(0, 40);
    EXPECT_EQ(coins->Value(), 120);
    EXPECT_EQ(speed->CurrentLevelIndex(), 3);
    EXPECT_TRUE(notified.empty());
    coins->onValueChanged.Clear();
  }
}

TEST_F(SaveFile, BadMembersWarnNamingTheKeyAndLeaveTheVariableAlone) {
  coins->defaultValue = 1;
  const char* cases[] = {
      R"({"Coins":5})", R"({"Coins":{"val":7}})", R"({"Coins":"not json"})", R"({"Coins":"[7]"})",
      R"({"Coins":"{\"val\":\"seven\"}"})", R"({"Coins":"{\"defaultValue\":9,\"val\":1.5}"})",
      R"({"Speed":3})",
      // A key or a member given twice is refused, as content refuses it.
      R"({"Coins":"{\"val\":7}","Coins":"{\"val\":8}"})", R"({"Coins":"{\"val\":7,\"val\":8}"})",
      R"({"Coins":"{\"val\":7}", "Coins":"{\"val\":8}", "x":[1]})",  // the general parser's
  };
  for (const char* text : cases) {
    console.sink().Clear();
    Record(*coins);
    Record(*speed);
    data.Load(text);
    ASSERT_EQ(Records().size(), 1u) << text;
    EXPECT_EQ(Records()[0].severity, Severity::Warning) << text;
    const std::string key = std::strstr(text, "Speed") ? "\"Speed\"" : "\"Coins\"";
    EXPECT_NE(Lines()[0].find(key), std::string::npos) << Lines()[0];
    EXPECT_EQ(coins->Value(), 120) << text;
    // With defaultValue 9 and val 1.5 only val is wrong, yet the default stays 1: the fields of a
    // refused variable are left alone together.
    EXPECT_EQ(coins->defaultValue, 1) << text;
    EXPECT_EQ(speed->CurrentLevelIndex(), 3) << text;
    EXPECT_TRUE(notified.empty()) << text;
    coins->onValueChanged.Clear();
    speed->onValueChanged.Clear();
  }
}

// The save file's rule for values out of range: the nearest value in range
// is used, one warning names the variable, and the load counts as partial
// (the storage system keeps a copy of the file).
TEST_F(SaveFile, AValueOutOfRangeIsBroughtToTheNearestWithOneWarning) {
  struct Case {
    const char* text;
    int coins;
    const char* said;
  } cases[] = {
      {R"({"Coins":"{\"val\":99999999999}"})", std::numeric_limits<int>::max(),
       "integer 99999999999 is out of the range -2147483648..2147483647; 2147483647 is used"},
      {R"({"Coins":"{\"val\":-99999999999}"})", std::numeric_limits<int>::min(),
       "; -2147483648 is used"},
      {R"({"Coins":"{\"val\":18446744073709551615}"})", std::numeric_limits<int>::max(),
       "integer 18446744073709551615 is out of the range"},
  };
  // The last number is 2^64 - 1, beyond a signed 64-bit integer; it must still end at 2147483647
  // and not wrap to -1.
  for (const Case& c : cases) {
    console.sink().Clear();
    Record(*coins);
    EXPECT_EQ(data.Load(c.text), StoredGameData::LoadResult::PartlyLoaded) << c.text;
    EXPECT_EQ(coins->Value(), c.coins) << c.text;
    ASSERT_EQ(Records().size(), 1u) << c.text;
    EXPECT_EQ(Records()[0].severity, Severity::Warning);
    EXPECT_NE(Lines()[0].find("Saved data for \"Coins\" is out of range (/val: "),
              std::string::npos)
        << Lines()[0];
    EXPECT_NE(Lines()[0].find(c.said), std::string::npos) << Lines()[0];
    // Unlike a refused member, an adjusted value is set and so notifies.
    EXPECT_EQ(notified, std::vector<std::string>{"Coins"});
    notified.clear();
    coins->onValueChanged.Clear();
  }
}

TEST_F(SaveFile, MembersThatNameNoFieldAreSkippedAndTheKnownOnesLoad) {
  auto* spot = db.Create<Vector2Variable>("Spot");
  data.dataVariables().push_back(spot);
  Record(*coins);
  // Unknown names are skipped at both depths: extra and more beside val, and z inside the vector's
  // value.
  data.Load(R"({"Coins":"{\"val\":7,\"extra\":1,\"more\":{\"a\":[1]}}",)"
            R"("Spot":"{\"val\":{\"x\":1,\"y\":2,\"z\":3},\"note\":\"hi\"}"})");
  EXPECT_EQ(coins->Value(), 7);
  EXPECT_EQ(spot->Value().x, 1.0f);
  EXPECT_EQ(spot->Value().y, 2.0f);
  EXPECT_EQ(notified, std::vector<std::string>{"Coins"});
  EXPECT_TRUE(Lines().empty()) << "no warning";
}

TEST_F(SaveFile, LoadTellsWhetherTheTextWasUsable) {
  using Result = StoredGameData::LoadResult;
  // A text counts as Loaded even if it names no listed variable. Speed's "fast" is only
  // PartlyLoaded although the track does change, because its stored level was lost.
  struct Case {
    std::string text;
    Result expected;
  } cases[] = {
      {R"({"Coins":"{\"val\":7}"})", Result::Loaded},
      {R"({"Other":"x"})", Result::Loaded},
      {R"({"Coins":"{\"val\":\"seven\"}"})", Result::PartlyLoaded},
      {R"({"Coins":7})", Result::PartlyLoaded},
      {R"({"Speed":"fast"})", Result::PartlyLoaded},  // the track goes to level 0
      {"{}", Result::Empty},
      {"", Result::Empty},
      {" \n", Result::Empty},
      {R"({"Coins":"{\"val\":7})", Result::Unusable},
      {"[1,2]", Result::Unusable},
      {"null", Result::Unusable},
      {std::string("\x00\xff garbage", 10), Result::Unusable},
  };
  for (const Case& c : cases) EXPECT_EQ(data.Load(c.text), c.expected) << c.text;
}

// The values that did not survive a save and a restart: the largest float, negative zero.
TEST_F(SaveFile, ExtremeFloatsAndNegativeZeroSurviveASaveAndALoad) {
  auto* factor = db.Create<FloatVariable>("Factor");
  data.dataVariables() = {factor};
  for (float value : {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), -0.0f,
                      std::numeric_limits<float>::denorm_min()}) {
    factor->SetValEventless(value);
    factor->defaultValue = value;
    const std::string text = data.Save();
    factor->SetValEventless(1);
    factor->defaultValue = 1;
    data.Load(text);
    EXPECT_EQ(factor->Value(), value) << text;
    // Equality treats -0.0 and 0.0 as the same, so the sign needs its own check.
    EXPECT_EQ(std::signbit(factor->Value()), std::signbit(value)) << text;
    EXPECT_EQ(factor->defaultValue, value) << text;
  }
  // This decimal is slightly above the largest float, about 3.40282347e+38, but by less than half
  // a step between floats, so it must round to that float.
  data.Load(R"({"Factor":"{\"val\":3.4028235e+38}"})");
  EXPECT_EQ(factor->Value(), std::numeric_limits<float>::max());
}

TEST_F(SaveFile, ResetReturnsEveryVariableToItsDefaultAndNotifies) {
  auto* flag = db.Create<BoolVariable>("Flag");
  flag->defaultValue = true;
  data.dataVariables().push_back(flag);
  Record(*coins);
  Record(*flag);
  // Coins goes from 120 to its default 0, then Flag to true. Speed has no recorder here, so its
  // events are not checked.
  data.Reset();
  EXPECT_EQ(coins->Value(), 0);
  EXPECT_TRUE(flag->Value());
  EXPECT_EQ(speed->CurrentLevelIndex(), 3) << "the base track's ResetValue does nothing";
  EXPECT_EQ(notified, (std::vector<std::string>{"Coins", "Flag"}));
}

}  // namespace
