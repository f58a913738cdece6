// The upgrade button and the level display on a canvas, following a track.
#include "game/upgrades/upgrade_controls.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/assets/asset_database.h"
#include "platform/assets/content_loader.h"
#include "platform/core/console.h"
#include "platform/engine/engine.h"
#include "platform/ui/button.h"

namespace mirn_project_base::mirn_game::Scripts::Upgrades {
namespace {

using engine::ui::Image;
using engine::ui::Slider;
using engine::ui::Text;

// The tints the button's background is expected to take, compared exactly: grey at the last level,
// white while the coins cover the next price, kTooDear while they do not.
constexpr engine::ColorRGBA kGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr engine::ColorRGBA kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::ColorRGBA kTooDear{0.55f, 0.55f, 0.55f, 1.0f};

// A track "Track" of prices (values 10, 20, ...), the currency "Coins", and
// on a canvas an upgrade button "Buy" (background image, children "Price"
// and "Icon") and a level display "Level" (a slider, child "Text"). Each
// Load makes a new engine with its own assets.
class UpgradeControls : public ::testing::Test {
 protected:
  // The order of the members matters: the database is given the engine's address and the loader is
  // built on the database, so each is constructed after what it uses and destroyed before it.
  struct World {
    engine::Engine engine;
    engine::AssetDatabase assets{&engine};
    engine::ContentLoader loader{assets};
  };

  // Writes one JSON document for the track, its events and the canvas, then builds a fresh World
  // from it. The type is spliced into the names of the track and of both controls, so "Float"
  // gives a FloatUpgradeSystem, a UI_FloatUpgradeSystemButton and a UI_FloatUpgradeSystemLevel.
  // The start level is an index into prices. Pointers taken from an earlier Load dangle after the
  // next one.
  void Load(const std::vector<int>& prices, int startLevel = 0, int coins = 0,
            const std::string& type = "Int") {
    RegisterUpgradeTypes(engine::TypeRegistry::Global());
    std::string levels;
    // Prices {0, 50} become {"value": 10, "price": 0}, {"value": 20, "price": 50}; the comma goes
    // before every entry but the first.
    for (size_t i = 0; i < prices.size(); ++i)
      levels += std::string(i ? ", " : "") + R"({"value": )" + std::to_string(10 * (i + 1)) +
                R"(, "price": )" + std::to_string(prices[i]) + "}";
    std::string json = R"({"assets": [
        {"type": "IntVariable", "name": "Coins", "val": )" +
                       std::to_string(coins) + R"(},
        {"type": "SimpleEvent", "name": "Save"},
        {"type": "SimpleEvent", "name": "Bought"},
        {"type": "SimpleEvent", "name": "Refused"},
        {"type": ")" + type +
                       R"(UpgradeSystem", "name": "Track", "_currencyVariable": "Coins",
         "_onSave": "Save", "_currentLevel": )" +
                       std::to_string(startLevel) + R"(, "_upgradeValues": [)" + levels + R"(]}],
      "scene": [{"name": "Canvas", "transformType": "RectTransform",
        "components": [{"type": "Canvas"}], "children": [
        {"name": "Buy", "transformType": "RectTransform", "components": [
            {"type": "Image"}, {"type": "Button"},
            {"type": "UI_)" +
                       type + R"(UpgradeSystemButton", "_upgradeSystem": "Track",
             "_priceText": "Canvas/Buy/Price:Text", "_currencyIcon": "Canvas/Buy/Icon",
             "_background": "Canvas/Buy:Image", "_bought_Event": "Bought",
             "_refused_Event": "Refused"}],
          "children": [
            {"name": "Price", "transformType": "RectTransform",
             "components": [{"type": "Text", "text": "authored"}]},
            {"name": "Icon", "transformType": "RectTransform", "components": [{"type": "Image"}]}]},
        {"name": "Level", "transformType": "RectTransform", "components": [
            {"type": "Slider", "minValue": 0, "maxValue": 1},
            {"type": "UI_)" +
                       type + R"(UpgradeSystemLevel", "_upgradeSystem": "Track",
             "_slider": "Canvas/Level:Slider", "_levelText": "Canvas/Level/Text:Text"}],
          "children": [{"name": "Text", "transformType": "RectTransform",
                        "components": [{"type": "Text"}]}]}]}]})";
    // The old world is destroyed before the new one is built; the assignment alone would construct
    // the second while the first still existed.
    world.reset();
    world = std::make_unique<World>();
    world->loader.Load({{"upgrades.json", json}});
    world->assets.EnableAll();
    world->loader.InstantiateScene(world->engine.scene());
    track = world->assets.Find<::UpgradeSystem>("Track");
    currency = world->assets.Find<IntVariable>("Coins");
    save = world->assets.Find<SimpleEvent>("Save");
    // The counters subscribe once the scene is up, so an event fired while it was being built
    // would not be counted. Unlike bought and refused, saves is not set back here and runs on
    // across Loads within a test.
    save->Subscribe({nullptr, save, [this] { ++saves; }});
    bought = refused = 0;
    world->assets.Find<SimpleEvent>("Bought")->Subscribe({nullptr, save, [this] { ++bought; }});
    world->assets.Find<SimpleEvent>("Refused")->Subscribe({nullptr, save, [this] { ++refused; }});
  }

  // Takes a path below the canvas, such as "Buy/Price". Nothing is checked for null, so the path
  // has to exist in the scene that Load writes. It must also reach inactive entities, since a test
  // hides "Buy" and then finds it again to show it.
  engine::Entity& Find(const std::string& path) {
    return world->engine.scene().FindEntity("Canvas")->transform().Find(path)->entity();
  }
  std::string Price() { return Find("Buy/Price").GetComponent<Text>()->text(); }
  // Reads the icon's own flag, so hiding the whole button would not change the answer.
  bool IconShown() { return Find("Buy/Icon").activeSelf(); }
  engine::ColorRGBA Tint() { return Find("Buy").GetComponent<Image>()->color(); }
  std::string LevelText() { return Find("Level/Text").GetComponent<Text>()->text(); }
  Slider& LevelSlider() { return *Find("Level").GetComponent<Slider>(); }
  void Click() { Find("Buy").GetComponent<engine::ui::Button>()->Click(); }

  // Declared before the world and therefore destroyed after it, so the capture is still in place
  // while the world is torn down.
  engine::ScopedConsoleCapture console;
  std::unique_ptr<World> world;
  ::UpgradeSystem* track = nullptr;
  IntVariable* currency = nullptr;
  SimpleEvent* save = nullptr;
  int saves = 0;
  int bought = 0, refused = 0;  // the sounds' events
};

TEST_F(UpgradeControls, ShowTheTrackAsSoonAsTheyAreEnabled) {
  // The price shown is that of the next level, and the level text is the current index over the
  // last index. With {0, 50, 120} at index 1 that gives prices[2], "120", and "1/2". The first two
  // cases sit on either side of the limit: 50 coins cover a price of 50, 49 do not.
  struct Case {
    const char* what;
    std::vector<int> prices;
    int level, coins;
    const char* price;
    bool icon;
    engine::ColorRGBA tint;
    const char* levelText;
    float sliderMax, sliderValue;
  } cases[] = {
      {"at the start", {0, 50, 120, 250, 400}, 0, 50, "50", true, kWhite, "0/4", 4, 0},
      {"at the start, too dear", {0, 50, 120, 250, 400}, 0, 49, "50", true, kTooDear, "0/4", 4, 0},
      {"one below the last", {0, 50, 120}, 1, 500, "120", true, kWhite, "1/2", 2, 1},
      {"at the last level", {0, 50, 120}, 2, 500, "Max", false, kGrey, "2/2", 2, 2},
      {"a single level", {0}, 0, 0, "Max", false, kGrey, "0/0", 0, 0},
      {"a price in the thousands", {0, 1234567}, 0, 0, "1234567", true, kTooDear, "0/1", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No event is fired and nothing is clicked between this and the checks, so what they read
    // comes from the controls being enabled.
    Load(c.prices, c.level, c.coins);
    EXPECT_EQ(Price(), c.price);
    EXPECT_EQ(IconShown(), c.icon);
    EXPECT_EQ(Tint(), c.tint);
    EXPECT_EQ(LevelText(), c.levelText);
    // The scene authors a maximum of 1, which the display replaces with the last index: five
    // prices give 4, and a single one gives 0, equal to the minimum.
    EXPECT_EQ(LevelSlider().maxValue(), c.sliderMax);
    EXPECT_EQ(LevelSlider().minValue(), 0.0f) << "the authored minimum stays";
    EXPECT_EQ(LevelSlider().value(), c.sliderValue);
  }
}

TEST_F(UpgradeControls, AClickOneBelowTheLastBuysItAndShowsMax) {
  // The click moves index 1 to 2 and pays prices[2], leaving 130 - 120 = 10 coins.
  Load({0, 50, 120}, 1, 130);
  Click();
  EXPECT_EQ(track->CurrentLevelIndex(), 2);
  EXPECT_EQ(currency->Value(), 10);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(Price(), "Max");
  EXPECT_FALSE(IconShown());
  EXPECT_EQ(Tint(), kGrey);
  EXPECT_EQ(LevelText(), "2/2");
  EXPECT_EQ(LevelSlider().value(), 2.0f);
  EXPECT_EQ(bought, 1);
  EXPECT_EQ(refused, 0);

  Click();  // at the top: nothing changes
  EXPECT_EQ(track->CurrentLevelIndex(), 2);
  EXPECT_EQ(currency->Value(), 10);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(Price(), "Max");
  EXPECT_EQ(bought, 1);
  EXPECT_EQ(refused, 1) << "the last level is refused, not bought";
}

TEST_F(UpgradeControls, AClickThatCannotBePaidForChangesNothing) {
  Load({0, 50, 120}, 0, 49);
  // Marker texts: a refresh would overwrite them with "50" and "0/2", so finding them intact shows
  // that none took place.
  Find("Buy/Price").GetComponent<Text>()->SetText("untouched");
  Find("Level/Text").GetComponent<Text>()->SetText("untouched");
  Click();
  EXPECT_EQ(track->CurrentLevelIndex(), 0);
  EXPECT_EQ(currency->Value(), 49);
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(Price(), "untouched") << "no refresh without a purchase";
  EXPECT_EQ(LevelText(), "untouched");
  EXPECT_TRUE(IconShown());
  EXPECT_EQ(Tint(), kTooDear);
  EXPECT_EQ(bought, 0);
  EXPECT_EQ(refused, 1) << "the refusal sound, not the purchase's";
}

TEST_F(UpgradeControls, TheCurrencyGreysAndUngreysThePrice) {
  Load({0, 50, 120}, 0, 0);
  EXPECT_EQ(Tint(), kTooDear);
  // Only the currency changes here, not the track, so the button has to follow both. Exactly 50 is
  // enough for the price of 50.
  currency->SetValue(50);
  EXPECT_EQ(Tint(), kWhite) << "coins gained on the screen light it up";
  // Pays all 50 coins; the next price is 120 and nothing is left.
  Click();
  EXPECT_EQ(Price(), "120");
  EXPECT_EQ(Tint(), kTooDear) << "what is left does not cover the next level";
}

TEST_F(UpgradeControls, ALoadedIndexRefreshesEveryEnabledControl) {
  Load({0, 50, 120, 250}, 0);
  // Writing the text is enough to refresh both controls, with no event fired by the test. Index 2
  // of four levels shows prices[3], "250".
  ASSERT_TRUE(track->WriteFromText("2"));  // as the saved game data loads it
  EXPECT_EQ(Price(), "250");
  EXPECT_EQ(LevelText(), "2/3");
  EXPECT_EQ(LevelSlider().value(), 2.0f);

  // A saved index beyond a shortened table reads as its last level.
  ASSERT_TRUE(track->WriteFromText("9"));
  // Index 9 is read as 3, the last of the four levels.
  EXPECT_EQ(Price(), "Max");
  EXPECT_EQ(LevelText(), "3/3");
}

TEST_F(UpgradeControls, HiddenControlsCatchUpWhenShownAgain) {
  Load({0, 50, 120}, 0, 500);
  Find("Buy").SetActive(false);
  Find("Level").SetActive(false);
  track->SetCurrentLevelIndex(2);
  // Announces the new index while both controls are hidden; the old texts below show that they do
  // not react until they are enabled.
  track->onValueChanged.Fire();
  EXPECT_EQ(Price(), "50") << "a disabled button does not refresh";
  EXPECT_EQ(LevelText(), "0/2");
  // Becoming active is itself enough to refresh: no further event is fired before the checks.
  Find("Buy").SetActive(true);
  Find("Level").SetActive(true);
  EXPECT_EQ(Price(), "Max");
  EXPECT_EQ(LevelText(), "2/2");

  // Enabled again, the button buys once per click.
  track->SetCurrentLevelIndex(0);
  // If hiding and showing had left a second click handler in place, one click would buy twice: 500
  // coins cover both 50 and 120, and the index would end at 2 instead of 1.
  Click();
  EXPECT_EQ(track->CurrentLevelIndex(), 1);
}

TEST_F(UpgradeControls, FloatTracksHaveTheirOwnControls) {
  Load({0, 5}, 0, 5, "Float");
  EXPECT_EQ(Price(), "5");
  Click();
  EXPECT_EQ(Price(), "Max");
  EXPECT_EQ(LevelText(), "1/1");
  // The cast is unchecked and holds only because Load was given "Float". Index 1 has the second
  // generated value, 20.
  EXPECT_EQ(static_cast<FloatUpgradeSystem*>(track)->CurrentLevelValue(), 20.0f);
}

// Runs without the fixture: validation works on the loaded content alone, with no engine and no
// scene instantiated.
TEST(UpgradeControlsContent, MissingReferencesAreContentErrors) {
  RegisterUpgradeTypes(engine::TypeRegistry::Global());
  engine::AssetDatabase db;
  engine::ContentLoader loader(db);
  // Both controls are written without any of their references, the button in its Int form and the
  // level display in its Float form.
  loader.Load({{"check.json", R"({"scene": [{"name": "Canvas", "transformType": "RectTransform",
      "components": [{"type": "Canvas"}], "children": [
      {"name": "Buy", "transformType": "RectTransform",
       "components": [{"type": "Button"}, {"type": "UI_IntUpgradeSystemButton"}]},
      {"name": "Level", "transformType": "RectTransform",
       "components": [{"type": "UI_FloatUpgradeSystemLevel"}]}]}]})"}});
  engine::ContentReport report;
  loader.Validate(report);
  std::vector<std::string> messages;
  for (auto& e : report.entries()) messages.push_back(e.where + ": " + e.message);
  // The whole list is compared, so the order and the number of errors count too. The button's two
  // sound events are also left out above and yield no entry, which makes them optional.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Canvas/Buy: an upgrade button needs its \"_upgradeSystem\"",
                          "Canvas/Buy: an upgrade button needs its \"_priceText\"",
                          "Canvas/Buy: an upgrade button needs its \"_currencyIcon\"",
                          "Canvas/Buy: an upgrade button needs its \"_background\"",
                          "Canvas/Level: an upgrade level display needs its \"_upgradeSystem\"",
                          "Canvas/Level: an upgrade level display needs its \"_slider\"",
                          "Canvas/Level: an upgrade level display needs its \"_levelText\""}));
}

}  // namespace
}  // namespace mirn_project_base::mirn_game::Scripts::Upgrades
