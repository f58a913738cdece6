// Content layers from the command line: a folder added over the shipped
// content, the checks of the layered set, and the gem shop example played.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/run_runner.h"

namespace {

using testing_support::RunRunner;
using testing_support::TempDir;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Taps of the example: open the shop (during gameplay), buy twice, go back.
// Layout positions start at the centre with y up; taps at the top left with
// y down: the shop button at (-290, 700) is the tap (250, 260).
std::vector<std::string> ShopRun(const std::string& data) {
  return {"--headless", "--content", "examples/gem-shop", "--trace",
          "--frames",   "260",       "--data-dir",        data,
          "--set",      "Coins=70",  "--tap-at-frame",    "60",
          "250",        "260",       "--tap-at-frame",    "120",
          "540",        "1110",      "--tap-at-frame",    "140",
          "540",        "1110",      "--tap-at-frame",    "200",
          "540",        "1460"};
}

TEST(Layers, TheGemShopExampleOpensPaysSavesAndGoesBack) {
  TempDir data;
  auto r = RunRunner(ShopRun(data.path()));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.err, "[frame 60] ui state Shop")) << r.err;
  EXPECT_TRUE(Has(r.err, "[frame 120] upgrade Gems to level 1 (price 20)")) << r.err;
  EXPECT_TRUE(Has(r.err, "[frame 120] variable Coins = 50")) << r.err;
  // 70 coins pay for the first gem (20) and the second (40).
  EXPECT_TRUE(Has(r.err, "[frame 140] upgrade Gems to level 2 (price 40)")) << r.err;
  EXPECT_TRUE(Has(r.err, "[frame 200] ui state Gameplay")) << r.err;

  // The next start loads the gems bought: a purchase is saved.
  auto again = RunRunner(
      {"--headless", "--content", "examples/gem-shop", "--frames", "5", "--data-dir", data.path()});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_TRUE(Has(again.out, "Added data [Gems - 2]")) << again.out;
}

TEST(Layers, CheckWarnsOfAGemsThatNoStorageSavesAndStillPasses) {
  // The screen alone, without the file that adds Gems to the saved variables.
  TempDir layer;
  std::filesystem::copy_file("examples/gem-shop/shop.json", layer.File("shop.json"));
  auto r = RunRunner({"--check", "--content", layer.path()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.err,
                  "variable \"Gems\" is written (by "
                  "ShopCanvas/Shop/Content/BuyButton:UI_IntUpgradeSystemButton) but no "
                  "storage saves it, so its value is lost at exit [unsaved-variable]"))
      << r.err;
  auto clean = RunRunner({"--check", "--content", "examples/gem-shop"});
  EXPECT_EQ(clean.exitCode, 0) << clean.err;
  EXPECT_FALSE(Has(clean.err, "warning")) << clean.err;
}

TEST(Layers, ASameNameNeedsReplaceAndTheErrorNamesBothLayers) {
  TempDir layer, data;
  layer.Write("coins.json", R"({"assets": [{"type": "IntVariable", "name": "Coins", "val": 5}]})");
  for (const bool check : {true, false}) {
    auto r = check ? RunRunner({"--check", "--content", layer.path()})
                   : RunRunner({"--headless", "--frames", "5", "--content", layer.path(),
                                "--data-dir", data.path()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Has(r.err, layer.path() + "/coins.json:1:")) << r.err;
    EXPECT_TRUE(Has(r.err,
                    ": /assets/0/name: duplicate name \"Coins\": "
                    "also the asset at <shipped>/core/progress.json:/assets/1"))
        << r.err;
  }
  EXPECT_TRUE(std::filesystem::is_empty(data.path()));

  layer.Write(
      "coins.json",
      R"({"assets": [{"type": "IntVariable", "name": "Coins", "val": 5, "replace": true}]})");
  auto r = RunRunner({"--headless", "--frames", "5", "--trace", "--content", layer.path(),
                      "--data-dir", data.path()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(Layers, CommandLineFormsOfCheckAndContent) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"--check"}, 0, "runner: <shipped>: "},
      {{"--check", "--content", "examples/gem-shop"}, 0, "runner: <shipped> + examples/gem-shop: "},
      {{"--check", "content", "--content", "examples/gem-shop"},
       2,
       "--check DIR checks one folder on its own"},
      {{"--no-shipped-content"}, 2, "--no-shipped-content needs at least one --content folder"},
      // Without the shipped content there is nothing for the layer to replace.
      {{"--check", "--no-shipped-content", "--content", "examples/gem-shop"},
       2,
       "saving.json:6:18: /assets/0/replace: \"replace\": true, but no earlier layer has an asset "
       "or "
       "template named \"StorageSystem\""},
  };
  for (auto& c : cases) {
    auto r = RunRunner(c.args);
    EXPECT_EQ(r.exitCode, c.status) << r.err;
    EXPECT_TRUE(Has(r.err, c.err)) << r.err;
  }
}

}  // namespace
