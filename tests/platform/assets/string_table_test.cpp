// String tables: their checks, and the lint that finds keys a language lacks
// at the file, line and column of its entries.
#include "platform/assets/string_table.h"

#include <gtest/gtest.h>

#include "platform/assets/content_lint.h"
#include "platform/assets/string_table_lint.h"
#include "platform/scene/scene_types.h"

namespace engine {
namespace {

// Both tests go through Check, so each compares the plain lines a content author would read, not
// the report's own types.
class StringTables : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSceneTypes(TypeRegistry::Global());
    RegisterAssetTypes(TypeRegistry::Global());
  }
  // "error|warning where: message" of Validate and the lint.
  std::vector<std::string> Check(std::vector<ContentFile> files) {
    // Declared before the loader that is built on it, so it is destroyed after it.
    AssetDatabase db;
    ContentLoader loader(db);
    loader.Load(files);
    ContentReport report;
    loader.Validate(report);
    // Writes into the report Validate has filled, so an empty result from Check means that neither
    // had anything to say.
    LintContent(loader, db, report, files);
    std::vector<std::string> out;
    for (auto& e : report.entries())
      out.push_back(std::string(e.error ? "error " : "warning ") + e.where + ": " + e.message);
    return out;
  }
};

const char* kEnglish = R"({"assets": [
  {"type": "StringTable", "name": "En", "language": "en", "entries": [
    {"key": "play", "text": "Play"},
    {"key": "quit", "text": "Quit"}]}]})";

TEST_F(StringTables, AKeyTheDefaultLanguageHasAndATableLacksIsALintWarningAtItsEntries) {
  const std::string arabic =
      "{\"assets\": [\n"
      "  {\"type\": \"StringTable\", \"name\": \"Ar\", \"language\": \"ar\", \"fallback\": "
      "\"En\",\n"
      "   \"entries\": [{\"key\": \"play\", \"text\": \"\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA8\"}]}]}";
  EXPECT_EQ(Check({{"en.json", kEnglish}, {"ar.json", arabic}}),
            (std::vector<std::string>{
                "warning ar.json:3:15: the ar table \"Ar\" has no \"quit\" (en.json:4:5); its en "
                "text is shown [missing-string]"}));
  // Silenced by the table, as any lint warning.
  std::string silenced = arabic;
  // Replacing zero characters inserts the text before "fallback". It adds no line break, and the
  // JSON stays valid because the inserted text ends in a comma.
  silenced.replace(silenced.find("\"fallback\""), 0,
                   "\"lint\": {\"ignore\": [\"missing-string\"]}, ");
  EXPECT_TRUE(Check({{"en.json", kEnglish}, {"ar.json", silenced}}).empty());
}

TEST_F(StringTables, EmptyOrRepeatedKeysAndACircularFallbackAreErrors) {
  // One file holds all four mistakes. Entries count from 0, so the second "x" is entries/1 and the
  // empty key entries/2; A falls back to B and B to A, which closes the circle.
  auto found = Check({{"t.json", R"({"assets": [
    {"type": "StringTable", "name": "A", "language": "fr", "fallback": "B",
     "entries": [{"key": "x", "text": "1"}, {"key": "x", "text": "2"}, {"key": "", "text": "3"}]},
    {"type": "StringTable", "name": "B", "language": "de", "fallback": "A", "entries": []},
    {"type": "StringTable", "name": "C", "language": "", "entries": []}]})"}});
  // Looks for a part of any line, so neither the order of the errors nor further ones, such as the
  // circle seen from B, matter here.
  auto has = [&](const std::string& text) {
    for (auto& f : found)
      if (f.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("error A/entries/1: the key \"x\" is given twice"));
  EXPECT_TRUE(has("error A/entries/2: an entry needs its key"));
  EXPECT_TRUE(has("error A/fallback: the fallback tables come back to \"A\""));
  EXPECT_TRUE(has("error C/language: a string table needs its language"));
}

}  // namespace
}  // namespace engine
