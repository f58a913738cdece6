// The reader made for the save file against the general JSON parser: on every input the
// two give the same outcome, the same values, the same notifications and the same lines.
#include "framework/storage/save_file_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "framework/storage/stored_game_data.h"
#include "framework/variables/typed_variables.h"
#include "framework/variables/upgrade_system.h"
#include "platform/assets/asset_database.h"
#include "tests/framework/storage/storage_fixture.h"

namespace {

using namespace MIRN::Systems::Core::ReactiveVariables;

// Adds nothing to UpgradeSystem; it gives the tests a track type that SetUp can register under a
// name of its own.
struct ReaderTrack : UpgradeSystem {};

// One set of saved variables and what happened to them during a load.
struct Progress {
  // Builds one variable of each kind, with listeners attached and known values in place, so that
  // every load starts from the same state.
  explicit Progress(engine::ScopedConsoleCapture& capture) : console(capture) {
    coins = db.Create<IntVariable>("Coins");
    factor = db.Create<FloatVariable>("Factor");
    label = db.Create<StringVariable>("Gold \"\xC3\x84\"");
    flag = db.Create<BoolVariable>("Flag");
    spot = db.Create<Vector2Variable>("Spot");
    track = db.Create<ReaderTrack>("Speed");
    data.dataVariables() = {coins, factor, label, flag, spot, track};
    for (Variable* v : std::vector<Variable*>{coins, factor, label, flag, spot, track})
      v->onValueChanged.Add({nullptr, v, [this, v] { notified.push_back(v->name()); }});
    // Set without events, so `notified` is still empty when the load begins. A variable the load
    // leaves alone then shows up as 5, 2.5 or level 4 in the description.
    coins->SetValEventless(5);
    factor->SetValEventless(2.5f);
    track->SetCurrentLevelIndex(4);
  }

  // The state after a load, as one text.
  std::string Describe(StoredGameData::LoadResult result) const {
    char factorText[64];
    // %a writes the float in hexadecimal without rounding, so two results that differ in the last
    // bit, or only in the sign of zero, give different texts. std::to_string would cut them to six
    // decimals and hide that.
    std::snprintf(factorText, sizeof factorText, "%a/%a", factor->Value(), factor->defaultValue);
    std::string s = "result " + std::to_string(static_cast<int>(result)) + "; coins " +
                    std::to_string(coins->Value()) + "/" + std::to_string(coins->defaultValue) +
                    "; factor " + factorText + "; label " + label->Value() + "; flag " +
                    std::to_string(flag->Value()) + "; spot " + std::to_string(spot->Value().x) +
                    "," + std::to_string(spot->Value().y) + "; track " +
                    std::to_string(track->CurrentLevelIndex()) + "; notified";
    // Names are kept in the order of the calls and repeated as often as they came, so an extra or
    // misplaced notification makes the texts differ.
    for (const std::string& n : notified) s += " " + n;
    s += "; lines";
    for (const std::string& line : console.texts()) s += " [" + line + "]";
    return s;
  }

  // Borrowed from the fixture: Outcome() empties it before the load, and Describe() reads the
  // lines written since.
  engine::ScopedConsoleCapture& console;
  engine::AssetDatabase db;
  StoredGameData data;
  IntVariable* coins;
  FloatVariable* factor;
  StringVariable* label;
  BoolVariable* flag;
  Vector2Variable* spot;
  ReaderTrack* track;
  std::vector<std::string> notified;
};

class SaveFileReader : public storage_testing::StorageFixture {
 protected:
  void SetUp() override {
    StorageFixture::SetUp();
    // The registry is global and outlives a single test, while SetUp runs before each one, so the
    // type is registered only the first time.
    if (!engine::TypeRegistry::Global().Find("ReaderTrack"))
      engine::TypeRegistry::Global().Register<ReaderTrack, UpgradeSystem>("ReaderTrack");
  }

  // What a load of `text` does through `path`.
  std::string Outcome(const std::string& text, bool general) {
    // The console is emptied and a new Progress built for each call, so nothing from the first
    // load of a text can colour the second.
    console.sink().Clear();
    Progress progress(console);
    auto result = general ? progress.data.LoadThroughGeneralParser(text) : progress.data.Load(text);
    return progress.Describe(result);
  }
};

// No expected values are written down: the general parser's outcome is the reference, for
// malformed input as well as for good. A change in how either path treats a text fails here until
// the other follows.
TEST_F(SaveFileReader, AcceptsAndReadsExactlyWhatTheGeneralParserDoes) {
  // A file is an object whose values are texts, and a variable's text is itself JSON, hence the
  // two levels of escaping. The first row stores value 120 and default 0 for Coins, while the
  // track Speed holds the bare number 3. Most rows are raw strings, so their backslashes reach the
  // reader as they stand. The row built with a length of 14 is 13 visible characters and a zero
  // byte, which a plain literal would lose.
  const std::string inputs[] = {
      // The writer's own shape.
      R"({"Coins":"{\"defaultValue\":0,\"val\":120}","Speed":"3"})",
      R"({"Gold \"\u00c4\"":"{\"defaultValue\":\"\",\"val\":\"a\\u00e9\\n\\ud83d\\ude00\"}"})",
      R"({"Factor":"{\"defaultValue\":-0.0,\"val\":3.4028235e+38}"})",
      R"({"Factor":"{\"val\":-0}","Coins":"{\"val\":-0}"})",
      R"({"Spot":"{\"val\":{\"x\":1,\"y\":2}}"})",
      // Blanks, escapes and order.
      " \t\r\n{ \"Coins\" : \"{ \\\"val\\\" : 7 }\" , \"Flag\":\"{\\\"val\\\":true}\" } \n",
      R"({"Speed":"2","Coins":"{\"val\":1}"})",
      R"({"C\u006fins":"{\"v\u0061l\":8}"})",
      R"({"Coins":"{\"val\":1}","Coins":"{\"val\":2}"})",
      R"({"Coins":"{\"val\":1,\"val\":2}"})",
      R"({"Coins":"{\"val\":\"x\",\"val\":2}"})",
      R"({"Coins":"{\"val\":2,\"val\":\"x\"}"})",
      R"({"Coins":"{\"val\":7,\"extra\":1}"})",
      R"({"Coins":"{\"val\":7,\"extra\":[1,{\"a\":null}]}"})",
      R"({"Other":5,"Coins":"{\"val\":7}"})",
      R"({"Coins":"{\"val\":7}","x":{"deep":[[[]]]}})",
      R"({"Coins":"\u007b\"val\":9}"})",
      R"({"Coins":"{\"val\":9}\/"})",
      // Numbers at the edges.
      R"({"Coins":"{\"val\":2147483647,\"defaultValue\":-2147483648}"})",
      R"({"Coins":"{\"val\":2147483648}"})",
      R"({"Coins":"{\"val\":18446744073709551615}"})",
      R"({"Coins":"{\"val\":18446744073709551616}"})",
      R"({"Coins":"{\"val\":-9223372036854775809}"})",
      R"({"Coins":"{\"val\":7.0}"})",
      R"({"Coins":"{\"val\":7.5}"})",
      R"({"Coins":"{\"val\":1e2}"})",
      R"({"Coins":"{\"val\":1E+2}"})",
      R"({"Coins":"{\"val\":07}"})",
      R"({"Coins":"{\"val\":+7}"})",
      R"({"Coins":"{\"val\":.5}"})",
      R"({"Coins":"{\"val\":5.}"})",
      R"({"Coins":"{\"val\":1e}"})",
      R"({"Factor":"{\"val\":1e999}"})",
      R"({"Factor":"{\"val\":1e-400}"})",
      R"({"Factor":"{\"val\":3.4028236e38}"})",
      R"({"Factor":"{\"val\":0.1000000000000000055511151231257827}"})",
      R"({"Factor":"{\"val\":NaN}"})",
      R"({"Factor":"{\"val\":null}"})",
      // Texts and literals.
      R"({"Flag":"{\"val\":True}"})",
      R"({"Flag":"{\"val\":1}"})",
      R"({"Gold \"\u00c4\"":"{\"val\":\"\u0000x\"}"})",
      R"({"Gold \"\u00c4\"":"{\"val\":\"\ud800\"}"})",
      R"({"Gold \"\u00c4\"":"{\"val\":\"\udc00\"}"})",
      R"({"Gold \"\u00c4\"":"{\"val\":\"\x\"}"})",
      "{\"Gold \\\"\xC3\x84\\\"\":\"{\\\"val\\\":\\\"raw \xC3\xA9\\\"}\"}",
      "{\"Coins\":\"{\\\"val\\\":\xFF}\"}",
      "{\"Coins\":\"{\\\"val\\\":\"\t\"}\"}",
      "\xEF\xBB\xBF{\"Coins\":\"{\\\"val\\\":3}\"}",
      // Tracks.
      R"({"Speed":" -2 "})",
      R"({"Speed":"abc"})",
      R"({"Speed":3})",
      // Whole files that are no object with members.
      "",
      "{}",
      "[]",
      "null",
      "42",
      "\"text\"",
      "{",
      "}",
      R"({"Coins":"x",})",
      R"({"Coins"})",
      R"({"Coins":"x"} x)",
      R"({"Coins":"{\"val\":7}"}{})",
      std::string("{\"Coins\":\"x\"}\0", 14),
      std::string(70, '[') + std::string(70, ']'),
      "{\"a\":" + std::string(70, '[') + std::string(70, ']') + ",\"Coins\":\"{\\\"val\\\":1}\"}",
      // Flat objects read in place: members out of key order (the general parser reads
      // them sorted, so its notes come in that order), repeated out of order, empty.
      R"({"Coins":"{\"val\":99999999999,\"defaultValue\":-99999999999}"})",
      R"({"Coins":"{\"val\":1,\"defaultValue\":2,\"val\":3}"})",
      R"({"Coins":"{\"zz\":1,\"val\":4,\"zz\":2}"})",
      R"({"Coins":"{}","Factor":" { } "})",
      R"({"Gold \"\u00c4\"":"{\"val\":\"plain text\",\"defaultValue\":\"\"}"})",
      R"({"Gold \"\u00c4\"":"{\"val\":\"a\\\"b\"}"})",
      R"({"Coins":"{\"v\\u0061l\":8}"})",
      R"({"Coins":"{\n\"val\":7\t}","Flag":"{\"val\":false }"})",
      R"({"Coins":"{\"val\":7} x"})",
      R"({"Coins":"{\"val\":7}\""})",
      R"({"Coins":"{\"val\":7,}"})",
      R"({"Coins":"{\"val\":-}"})",
      R"({"Coins":"{\"val\":truex}"})",
      R"({"Coins":"{\"val\":nul}"})",
      "{\"Gold \\\"\\u00c4\\\"\":\"{\\\"val\\\":\\\"\x7F\\\"}\"}",
      R"({"Coins":"{\"val\":7)",
      R"({"Coins":"{\"val\":7}")",
      R"({"Coins":"{\"val\":7})",
      // Stored texts that are no flat object.
      R"({"Coins":""})",
      R"({"Coins":"[7]"})",
      R"({"Coins":"{\"val\":7"})",
      R"({"Coins":"{\"val\":7}}"})",
      R"({"Coins":"{\"val\" 7}"})",
      R"({"Coins":"{val:7}"})",
  };
  // Compares whole descriptions, so result code, values, defaults, notifications and console lines
  // must all agree. A mismatch does not stop the loop, and the remaining inputs are still tried.
  for (const std::string& text : inputs)
    EXPECT_EQ(Outcome(text, false), Outcome(text, true)) << "input: " << text;
}

// The reader looks for the end of plain bytes several at a time: a byte that ends them
// (a quote, a backslash, one below 32 or beyond ASCII) is met wherever it stands.
TEST_F(SaveFileReader, TheEndOfPlainBytesIsMetWhereverItStands) {
  // A lone backslash takes the byte after it into an escape: \a is not valid JSON, and at the end
  // of the word it swallows the closing quote. 7F is the last ASCII byte and is allowed in a JSON
  // string, C3 84 is a whole UTF-8 letter, and FF never occurs in UTF-8.
  const std::string ends[] = {"\"", "\\", "\\n", "\x1F", "\x7F", "\xC3\x84", "\xFF"};
  // Lengths up to 18 place the special byte at every offset of an 8 or 16 byte step and just
  // beyond it. That makes 171 positions, 7 endings and 4 texts, or 4788 inputs, each loaded both
  // ways.
  for (size_t length = 1; length <= 18; ++length)
    for (const std::string& end : ends)
      for (size_t at = 0; at < length; ++at) {
        std::string word(length, 'a');
        // One 'a' gives way to the whole ending, so the word may grow: length 3, position 1 and \n
        // give the four bytes a\na.
        word.replace(at, 1, end);
        // The word stands in turn as a key of the file, as a track's text, as a key inside a
        // variable's text and as a string value there. It goes into the inner texts without a
        // second level of escaping, so \n there has become a real line break by the time the inner
        // object is read.
        const std::string inputs[] = {
            "{\"Speed\":\"1\",\"" + word + "\":\"2\"}",
            "{\"Speed\":\"" + word + "\"}",
            "{\"Coins\":\"{\\\"val\\\":3,\\\"" + word + "\\\":1}\"}",
            "{\"Gold \\\"\\u00c4\\\"\":\"{\\\"val\\\":\\\"" + word + "\\\"}\"}",
        };
        // Stops at the first mismatch, unlike the test above, since one fault could otherwise be
        // reported thousands of times.
        for (const std::string& text : inputs)
          ASSERT_EQ(Outcome(text, false), Outcome(text, true)) << "input: " << text;
      }
}

TEST(SaveFileReaderIndex, FindsTheLastValueOfEachKeyAndScalesPastItsFirstTable) {
  std::string text = "{";
  for (int i = 0; i < 1000; ++i) {
    if (i) text += ',';
    text += "\"k" + std::to_string(i) + "\":\"v" + std::to_string(i) + "\"";
  }
  text += R"(,"k7":"again","k\u0031":"escaped"})";
  MIRN::Systems::Storage::SaveFileReader reader;
  // The lookups below mean something only after a successful read, so a failure ends the test
  // here.
  ASSERT_TRUE(reader.Read(text));
  EXPECT_EQ(reader.distinctKeys(), 1000u);
  // Find() gives a null pointer for an unknown key. Turning that into nullopt keeps a missing key
  // apart from one whose text is empty.
  auto content = [&](std::string_view key) -> std::optional<std::string_view> {
    const auto* member = reader.Find(key);
    if (!member) return std::nullopt;
    return member->content;
  };
  EXPECT_EQ(content("k999"), "v999");
  EXPECT_EQ(content("k7"), "again");
  EXPECT_EQ(content("k1"), "escaped");
  // The keys run from k0 to k999, so this is the first one past the end. It also shares its first
  // characters with k1 and k100, which must not be taken for a match.
  EXPECT_EQ(content("k1000"), std::nullopt);
}

}  // namespace
