// The player's language, text size and colour-blind palette: keyed texts and
// displays follow the saved language (or the locale), a missing key falls
// back with one warning, the larger-text switch scales the display's texts,
// and the palette swaps materials and UI colours and gives them back.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "framework/ui/colour_palette.h"
#include "framework/ui/localization.h"
#include "framework/ui/text_size_preference.h"
#include "framework/variables/typed_variables.h"
#include "platform/render/material.h"
#include "platform/render/render_types.h"
#include "platform/ui/display.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "tests/framework/ui/ui_fixture.h"

namespace MIRN::Systems::UI::testing {
namespace {

using Core::ReactiveVariables::BoolVariable;
using Core::ReactiveVariables::StringVariable;

const char* kMenu = R"({
  "assets": [
    {"type": "StringVariable", "name": "Language", "defaultValue": "", "val": ""},
    {"type": "BoolVariable", "name": "SoundOn", "defaultValue": true, "val": true},
    {"type": "Localization", "name": "Localization", "_language": "Language",
     "_tables": ["En", "Ar"], "defaultLanguage": "en"},
    {"type": "StringTable", "name": "En", "language": "en", "entries": [
      {"key": "play", "text": "Play"}, {"key": "on", "text": "On"},
      {"key": "off", "text": "Off"}, {"key": "quit", "text": "Quit"}]},
    {"type": "StringTable", "name": "Ar", "language": "ar", "rightToLeft": true, "fallback": "En",
     "entries": [
      {"key": "play", "text": "\u0627\u0644\u0639\u0628"}, {"key": "on", "text": "\u0646\u0639\u0645"},
      {"key": "off", "text": "\u0644\u0627"}]}
  ],
  "scene": [{"name": "Canvas", "transformType": "RectTransform",
    "components": [{"type": "Canvas"}], "children": [
      {"name": "Play", "transformType": "RectTransform",
       "components": [{"type": "Text", "text": "Play!", "key": "play"}]},
      {"name": "Quit", "transformType": "RectTransform",
       "components": [{"type": "Text", "text": "Quit!", "key": "quit"}]},
      {"name": "Unknown", "transformType": "RectTransform",
       "components": [{"type": "Text", "text": "As authored", "key": "nowhere"}]},
      {"name": "Sound", "transformType": "RectTransform",
       "components": [{"type": "Text"}, {"type": "UIText_BoolVariableDisplay",
         "_variable": "SoundOn", "_onKey": "on", "_offKey": "off"}]},
      {"name": "Row", "transformType": "RectTransform", "transform": {"sizeDelta": {"x": 800, "y": 100}},
       "components": [{"type": "RightToLeftMirror"}], "children": [
        {"name": "Switch", "transformType": "RectTransform",
         "transform": {"anchorMin": {"x": 1, "y": 0}, "anchorMax": {"x": 1, "y": 1},
                       "pivot": {"x": 1, "y": 0.5}, "anchoredPosition": {"x": -10, "y": 5},
                       "sizeDelta": {"x": 200, "y": 0}}}]}]}]
})";

class Languages : public UiFixture {
 protected:
  // Fixes the locale before a test loads its content, so the starting language is English whatever
  // machine the tests run on.
  void SetUp() override {
    setenv("LC_ALL", "en_GB.UTF-8", 1);
    // LC_MESSAGES ranks above LANG, so a value inherited from the machine could hide the LANG that
    // a test sets.
    unsetenv("LC_MESSAGES");
  }
  void TearDown() override { unsetenv("LC_ALL"); }
  std::string TextOf(const char* name) {
    return engine.scene().FindEntity(name, true)->GetComponent<engine::ui::Text>()->text();
  }
  StringVariable* Language() { return assets.Find<StringVariable>("Language"); }
};

TEST_F(Languages, KeyedTextsAndDisplaysFollowTheLanguageAndAMissingKeyFallsBackOnce) {
  Load(kMenu);
  EXPECT_EQ(TextOf("Play"), "Play") << "en from the locale";
  EXPECT_EQ(TextOf("Sound"), "On");
  EXPECT_EQ(TextOf("Unknown"), "As authored");
  // No frame is run between the write and the checks: texts and displays change inside SetValue.
  Language()->SetValue("ar");
  EXPECT_EQ(TextOf("Play"), "\u0627\u0644\u0639\u0628");
  EXPECT_EQ(TextOf("Sound"), "\u0646\u0639\u0645");
  EXPECT_EQ(TextOf("Quit"), "Quit") << "from the fallback table";
  // The display has to pick its key from the new value and look it up in the language now in use,
  // so it shows Ar's text for off.
  assets.Find<BoolVariable>("SoundOn")->SetValue(false);
  EXPECT_EQ(TextOf("Sound"), "\u0644\u0627");
  // One warning per missing key, however often it is looked up.
  Language()->SetValue("en");
  Language()->SetValue("ar");
  int fallbacks = 0;
  for (const std::string& w : Warnings())
    if (w.find("has no \"quit\"") != std::string::npos) ++fallbacks;
  // Arabic has been chosen twice by now and Quit looked up each time, but the second lookup must
  // add no warning.
  EXPECT_EQ(fallbacks, 1);
  // A language no table is in shows the default one.
  Language()->SetValue("fr");
  EXPECT_EQ(TextOf("Play"), "Play");
}

TEST_F(Languages, TheCheckWarnsOnAKeyNoTableHas) {
  // Only nowhere is reported. The key quit is missing from Ar but found in En, and one table that
  // has a key is enough for the check.
  EXPECT_EQ(Check(kMenu), (std::vector<std::string>{
                              "Canvas/Unknown: the key \"nowhere\" is in no string table of "
                              "Localization; its authored text is shown"}));
}

TEST_F(Languages, ARowMirrorsItsChildrenWhileTheLanguageReadsFromTheRight) {
  Load(kMenu);
  auto* row = engine.scene().FindEntity("Row", true);
  auto* sw = dynamic_cast<engine::ui::RectTransform*>(row->transform().Find("Switch"));
  ASSERT_NE(sw, nullptr);
  // The rectangle and position are copied before the language changes, since sw itself is altered
  // in place.
  const engine::ui::Rect authored = sw->rect();
  const engine::Vec3 at = sw->localPosition();
  Language()->SetValue("ar");
  // Mirroring turns each horizontal fraction x into 1 - x and swaps the two anchors, so 1 and 1
  // become 0 and 0, and the pivot goes from 1 to 0. The offset changes sign, from -10 to 10.
  // Vertical values stay as they were.
  EXPECT_EQ(sw->anchorMin(), (engine::Vec2{0, 0}));
  EXPECT_EQ(sw->anchorMax(), (engine::Vec2{0, 1}));
  EXPECT_EQ(sw->pivot(), (engine::Vec2{0, 0.5f}));
  EXPECT_EQ(sw->anchoredPosition(), (engine::Vec2{10, 5}));
  EXPECT_EQ(sw->localPosition(), (engine::Vec3{-at.x, at.y, at.z}))
      << "reflected across the middle";
  // Only the place is mirrored; the size must not change.
  EXPECT_EQ(sw->rect().width, authored.width);
  Language()->SetValue("en");
  EXPECT_EQ(sw->anchorMin(), (engine::Vec2{1, 0}));
  EXPECT_EQ(sw->anchoredPosition(), (engine::Vec2{-10, 5}));
  // Switching back must give exactly the authored values, with no rounding left over from the
  // trip.
  EXPECT_EQ(sw->localPosition(), at);
}

TEST_F(Languages, AnEmptySettingFollowsTheLocaleAndNextLanguageStepsThroughTheTables) {
  // LC_ALL decides when it names a locale, even against LANG: ar_EG beats en_US. C and de_DE match
  // no table, so the default en is shown although LANG asks for Arabic.
  struct Case {
    const char* lcAll;
    const char* lang;
    const char* expected;
  } cases[] = {{"ar_EG.UTF-8", "en_US", "ar"},
               {"", "ar", "ar"},
               {"C", "ar_SA.UTF-8", "en"},
               {"de_DE", "ar", "en"}};
  Load(kMenu);
  auto* l = assets.Find<Localization>("Localization");
  for (const Case& c : cases) {
    setenv("LC_ALL", c.lcAll, 1);
    setenv("LANG", c.lang, 1);
    // The environment is set before this write because changing an environment variable notifies
    // nobody; the write is what announces a change.
    Language()->SetValue("");
    EXPECT_EQ(l->strings().language(), c.expected) << c.lcAll << " " << c.lang;
  }
  unsetenv("LC_MESSAGES");
  // The last case left en on show, taken from the default and not from the setting. The step
  // starts from the language shown, goes on in _tables order to ar, and stores that in the
  // variable; the next one wraps round to en.
  l->NextLanguage();
  EXPECT_EQ(Language()->Value(), "ar") << "after en";
  l->NextLanguage();
  EXPECT_EQ(Language()->Value(), "en") << "round to the first";
  unsetenv("LANG");
}

// The image has exactly the from colour of the uiColours entry, so the palette applies to it. The
// material is listed by name and gets a pattern as well as a colour.
const char* kLooks = R"({
  "assets": [
    {"type": "BoolVariable", "name": "LargerText", "defaultValue": false, "val": false},
    {"type": "BoolVariable", "name": "ColourBlind", "defaultValue": false, "val": false},
    {"type": "TextSizePreference", "name": "Sizes", "_largerText": "LargerText", "largerScale": 1.5},
    {"type": "Material", "name": "Wall", "color": {"r": 1, "g": 0, "b": 0, "a": 1}},
    {"type": "ColourPalette", "name": "Palette", "_enabled": "ColourBlind",
     "materials": [{"material": "Wall", "color": {"r": 0.8, "g": 0.4, "b": 0, "a": 1}, "pattern": 1}],
     "uiColours": [{"from": {"r": 0, "g": 1, "b": 0, "a": 1}, "to": {"r": 0, "g": 0, "b": 1, "a": 1}}]}
  ],
  "scene": [{"name": "Canvas", "transformType": "RectTransform",
    "components": [{"type": "Canvas"}], "children": [
      {"name": "Go", "transformType": "RectTransform",
       "components": [{"type": "Image", "color": {"r": 0, "g": 1, "b": 0, "a": 1}}]},
      {"name": "Label", "transformType": "RectTransform",
       "components": [{"type": "Text", "fontSize": 40}]}]}]
})";

using Looks = UiFixture;

TEST_F(Looks, LargerTextScalesEveryTextAndThePaletteSwapsColoursAndPatternsAndGivesThemBack) {
  // Must come before Load, because the content contains a Material.
  engine::RegisterRenderTypes(engine::TypeRegistry::Global());
  Load(kLooks);
  auto* label = engine.scene().FindEntity("Label", true)->GetComponent<engine::ui::Text>();
  EXPECT_EQ(label->shownFontSize(), 40.0f);
  assets.Find<BoolVariable>("LargerText")->SetValue(true);
  // The authored 40 times largerScale 1.5 gives 60. The scale affects only the size shown, so
  // switching it off returns to 40 without anything to undo.
  EXPECT_EQ(label->shownFontSize(), 60.0f);
  EXPECT_EQ(label->fontSize(), 40.0f) << "the authored size stays";
  assets.Find<BoolVariable>("LargerText")->SetValue(false);
  EXPECT_EQ(label->shownFontSize(), 40.0f);

  auto* wall = assets.Find<engine::Material>("Wall");
  auto* go = engine.scene().FindEntity("Go", true)->GetComponent<engine::ui::Image>();
  auto* colourBlind = assets.Find<BoolVariable>("ColourBlind");
  colourBlind->SetValue(true);
  EXPECT_EQ(wall->color(), (engine::ColorRGBA{0.8f, 0.4f, 0, 1}));
  EXPECT_EQ(wall->GetFloat("_Pattern"), 1.0f);
  EXPECT_EQ(go->color(), (engine::ColorRGBA{0, 0, 1, 1}));
  // If the second write took the current colours as the originals, switching off would give back
  // the palette's orange wall and not the authored red one.
  colourBlind->SetValue(true);  // again: nothing is swapped twice
  colourBlind->SetValue(false);
  EXPECT_EQ(wall->color(), (engine::ColorRGBA{1, 0, 0, 1}));
  // The pattern has to go back together with the colour, or the wall would keep its marks in the
  // normal look.
  EXPECT_EQ(wall->GetFloat("_Pattern"), 0.0f);
  EXPECT_EQ(go->color(), (engine::ColorRGBA{0, 1, 0, 1}));
}

}  // namespace
}  // namespace MIRN::Systems::UI::testing
