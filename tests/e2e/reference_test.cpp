// The runner's references for authors: `--types` (what content may name) and
// `--schema` (the content files' JSON Schema).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/e2e/run_runner.h"

namespace {

using testing_support::RunRunner;
using testing_support::TempDir;

// The lines from `first` up to the next type (a line that is not indented).
std::string Entry(const std::string& out, const std::string& first) {
  size_t start = out.find("\n" + first);
  if (start == std::string::npos) return {};
  size_t end = start + 1;
  while ((end = out.find('\n', end + 1)) != std::string::npos && out[end + 1] == ' ') {
  }
  return out.substr(start + 1, end == std::string::npos ? std::string::npos : end - start);
}

TEST(Types, ListsAuthoredNamesWithValueTypesDefaultsAndDescriptionsByKind) {
  auto r = RunRunner({"--types"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Kinds in order, each a group of its own.
  size_t assets = r.out.find("Assets"), components = r.out.find("\nComponents"),
         transforms = r.out.find("\nTransforms"), records = r.out.find("\nRecords");
  ASSERT_LT(assets, components);
  ASSERT_LT(components, transforms);
  ASSERT_LT(transforms, records);
  EXPECT_LT(r.out.find("\nAudioClip"), r.out.find("\nIntVariable"));  // sorted
  // A field shows its value type, default and description; an operation its argument.
  EXPECT_EQ(Entry(r.out, "IntVariable"),
            "IntVariable - A saved or shared integer whose listeners hear each write\n"
            "  defaultValue: integer = 0 - Value it takes on a reset\n"
            "  val: integer = 0 - Current value\n"
            "  Add(integer) - Adds the argument to the value\n"
            "  ResetValue() - Sets the value back to its default\n"
            "  SetValue(integer) - Writes the value and notifies listeners\n");
  EXPECT_NE(r.out.find("  _debugLevel: integer = -1 - "), std::string::npos);
  // A reference to a generic base names the types content can create from it.
  EXPECT_NE(r.out.find("  _pool: reference to TransformPool - "), std::string::npos);
  // No C++ template names, no menu paths, no operation twice.
  EXPECT_EQ(r.out.find('<'), std::string::npos);
  EXPECT_EQ(r.out.find("MIRN/"), std::string::npos);
  std::string track = Entry(r.out, "IntUpgradeSystem");
  ASSERT_NE(track.find("ResetValue()"), std::string::npos);
  EXPECT_EQ(track.find("ResetValue()"), track.rfind("ResetValue()"));
}

TEST(Schema, WritesToAFileWhatItPrintsAndFailsOnAFileItCannotWrite) {
  auto printed = RunRunner({"--schema"});
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  auto schema = nlohmann::json::parse(printed.out);
  EXPECT_EQ(schema["$schema"], "https://json-schema.org/draft/2020-12/schema");
  EXPECT_TRUE(schema["$defs"].contains("component.ForwardMove"));

  TempDir dir;
  auto written = RunRunner({"--schema", dir.File("runner.schema.json")});
  ASSERT_EQ(written.exitCode, 0) << written.err;
  EXPECT_EQ(dir.Read("runner.schema.json"), printed.out);

  auto refused = RunRunner({"--schema", dir.File("no-such-folder/runner.schema.json")});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("no-such-folder"), std::string::npos) << refused.err;
}

}  // namespace
