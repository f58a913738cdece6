// --watch: a file of the content folder changes under a running runner; good
// content is taken and the scene made again with the running values, bad
// content is refused and the game goes on as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/run_runner.h"

namespace {

using testing_support::LiveRunner;
using testing_support::RunRunner;
using testing_support::TempDir;

// An asset file that adds an unsaved variable to the shipped content.
std::string Gems(int defaultValue, const std::string& more = "") {
  const std::string v = std::to_string(defaultValue);
  return R"({"assets": [{"type": "IntVariable", "name": "Gems", "defaultValue": )" + v +
         R"(, "val": )" + v + "}" + more + "]}";
}

// Replaces the file at once, as an editor saving it does: the runner never
// sees it half written.
void Replace(const TempDir& folder, const std::string& name, const std::string& text) {
  TempDir staging;
  staging.Write(name, text);
  std::filesystem::rename(staging.File(name), folder.File(name));
}

TEST(Watch, AChangedFileReloadsTheContentAndARefusedOneChangesNothing) {
  TempDir content, data;
  std::filesystem::copy("content", content.path(), std::filesystem::copy_options::recursive);
  content.Write("extra.json", Gems(7));
  LiveRunner runner({"--headless", "--watch", "--no-shipped-content", "--content", content.path(),
                     "--data-dir", data.path(), "--trace", "--set", "Gems=42"});
  ASSERT_TRUE(runner.WaitForLine("] variable Gems = 42")) << runner.Stop().err;

  // A good change: the new content is taken and Gems keeps its running value
  // over the one the new file gives.
  Replace(content, "extra.json", Gems(9, R"(, {"type": "SimpleEvent", "name": "Shiny"})"));
  auto good = runner.WaitForLine("] reload:");
  ASSERT_TRUE(good) << runner.Stop().err;
  EXPECT_NE(good->find("reload: 18 files, content is good"), std::string::npos) << *good;
  ASSERT_TRUE(runner.WaitForLine("] event AppAwake")) << runner.Stop().err;
  ASSERT_TRUE(runner.WaitForLine("] variable Gems = 42")) << runner.Stop().err;
  auto rebuilt = runner.WaitForLine("] reload:");
  ASSERT_TRUE(rebuilt) << runner.Stop().err;
  EXPECT_NE(rebuilt->find("reload: scene rebuilt, "), std::string::npos) << *rebuilt;
  EXPECT_NE(rebuilt->find(" variables kept, ui state Gameplay"), std::string::npos) << *rebuilt;

  // A bad change is refused with its error, and nothing is made again.
  Replace(content, "extra.json", R"({"assets": [{"type": "GemVariable", "name": "Gems"}]})");
  auto refused = runner.WaitForLine("] reload:");
  ASSERT_TRUE(refused) << runner.Stop().err;
  EXPECT_NE(refused->find("reload: refused, 1 error; the game goes on unchanged"),
            std::string::npos)
      << *refused;

  // Mended: taken again, with the values the game kept through the refusal.
  Replace(content, "extra.json", Gems(3));
  ASSERT_TRUE(runner.WaitForLine("content is good")) << runner.Stop().err;
  ASSERT_TRUE(runner.WaitForLine("] variable Gems = 42")) << runner.Stop().err;
  ASSERT_TRUE(runner.WaitForLine("scene rebuilt")) << runner.Stop().err;

  auto r = runner.Stop();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The refused content's error was printed, and between the refusal and the
  // mended reload nothing started again.
  EXPECT_NE(r.err.find("GemVariable"), std::string::npos) << r.err;
  const size_t refusal = r.err.find("reload: refused");
  const size_t mended = r.err.find("content is good", refusal);
  EXPECT_EQ(r.err.substr(refusal, mended - refusal).find("event AppAwake"), std::string::npos);
}

// Content that authors its own event system makes it again with the scene:
// the command line's keys and the pointer go to the new one.
TEST(Watch, AReloadedEventSystemOfTheContentStillTakesTheInput) {
  TempDir layer, data;
  layer.Write("input.json",
              R"({"scene": [{"name": "Input", "components": [{"type": "UiEventSystem"}]}]})");
  layer.Write("extra.json", Gems(7));
  LiveRunner runner({"--headless", "--watch", "--content", layer.path(), "--data-dir", data.path(),
                     "--trace", "--key-at-frame", "150", "escape"});
  ASSERT_TRUE(runner.WaitForLine("] event AllSystemsHandled")) << runner.Stop().err;
  Replace(layer, "extra.json", Gems(9));
  ASSERT_TRUE(runner.WaitForLine("scene rebuilt")) << runner.Stop().err;
  auto key = runner.WaitForLine("] key escape");
  ASSERT_TRUE(key) << runner.Stop().err;
  EXPECT_NE(key->find("[frame 150]"), std::string::npos) << *key << ": the reload came too late";
  ASSERT_TRUE(runner.WaitForLine("] ui state Pause")) << runner.Stop().err;
  auto r = runner.Stop();
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(Watch, NeedsAContentFolder) {
  auto r = RunRunner({"--headless", "--frames", "2", "--watch"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--watch reloads a --content folder"), std::string::npos) << r.err;
}

}  // namespace
