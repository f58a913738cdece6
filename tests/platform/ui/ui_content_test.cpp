/*
 * Takes authored JSON through the content loader and checks the live UI that results. Text is
 * loaded into an asset database, validated into a report, then instantiated into a scene or, for a
 * template, copied under a canvas made in code. One test follows a tap from a button to the slider
 * it is wired to. The others cover the wording of errors, template layout and the JSON round trip
 * of the UI types.
 */
#include "platform/assets/content_loader.h"

#include "platform/ui/basic_text.h"
#include "platform/ui/button.h"
#include "platform/ui/group_fader.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_driver.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_event_system.h"
#include "tests/platform/ui/ui_fixture.h"

namespace engine::ui {
namespace {

class UiContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAssetTypes(TypeRegistry::Global());
    RegisterUiTypes(TypeRegistry::Global());
  }
  // Loads into a database of its own, so a text that fails halfway leaves nothing in the fixture's
  // db. Content that loads without a ContentError gives "no error", which fails the caller's
  // comparison.
  std::string ErrorOf(const std::string& text) {
    try {
      AssetDatabase other;
      ContentLoader(other).Load({{"ui.json", text}});
    } catch (const ContentError& e) {
      return e.what();
    }
    return "no error";
  }

  AssetDatabase db;
  // Built from db, so db has to stay declared above it: members are constructed in declaration
  // order.
  ContentLoader loader{db};
  Scene live;
};

// References are paths of entity names from the root, with ":Type" added to point at a component.
// Play's onClick names the slider on Bar, which comes later in the text, so forward references
// must resolve too.
constexpr const char* kCanvas = R"({"scene": [
  {"name": "EventSystem", "components": [{"type": "UiEventSystem", "dragThreshold": 12}]},
  {"name": "Canvas", "transformType": "RectTransform",
   "components": [{"type": "Canvas", "sortingOrder": 2},
                  {"type": "CanvasScaler", "referenceResolution": {"x": 1080, "y": 1920},
                   "matchWidthOrHeight": 1}],
   "children": [
    {"name": "Screen", "transformType": "RectTransform",
     "transform": {"anchorMin": {"x": 0, "y": 0}, "anchorMax": {"x": 1, "y": 1},
                   "offsetMin": {"x": 10, "y": 20}, "offsetMax": {"x": -30, "y": -40},
                   "pivot": {"x": 0.25, "y": 0.75}},
     "components": [{"type": "GroupFader", "alpha": 0.5}],
     "children": [
      {"name": "Play", "transformType": "RectTransform",
       "transform": {"anchoredPosition": {"x": 0, "y": -100}, "sizeDelta": {"x": 300, "y": 120}},
       "components": [
        {"type": "Image", "color": {"r": 1, "g": 0, "b": 0, "a": 1}, "sprite": "button.png",
         "material": {"shader": "RadialFill", "floats": {"_Width": 0}}},
        {"type": "Button", "targetGraphic": "Canvas/Screen/Play:Image",
         "onClick": [{"target": "Canvas/Screen/Bar:Slider", "method": "SetValue", "arg": 3}]}]},
      {"name": "Bar", "transformType": "RectTransform",
       "components": [{"type": "Slider", "maxValue": 5, "wholeNumbers": true,
                       "fillRect": "Canvas/Screen/Bar/Fill"}],
       "children": [{"name": "Fill", "transformType": "RectTransform"}]},
      {"name": "Title", "transformType": "RectTransform",
       "components": [{"type": "BasicText", "text": "Hi", "alignment": "MiddleCenter",
                       "fontSize": 48, "wrap": false}]}]}]}]})";

TEST_F(UiContentTest, AuthoredCanvasLaysOutAndReactsToTheDriver) {
  loader.Load({{"ui.json", kCanvas}});
  ContentReport report;
  loader.Validate(report);
  EXPECT_FALSE(report.hasErrors());
  loader.InstantiateScene(live);

  Entity* canvas = live.FindEntity("Canvas");
  Entity* screen = live.FindEntity("Screen");
  Entity* play = live.FindEntity("Play");
  ASSERT_TRUE(canvas && screen && play);
  EXPECT_EQ(GetRectTransform(*canvas)->rect().size(), (Vec2{1080, 1920}));
  // Offsets are applied with the final pivot, whatever the order of the fields.
  RectTransform& screenRect = *GetRectTransform(*screen);
  // The stretched rect is 1080 - 10 - 30 = 1040 wide and 1920 - 20 - 40 = 1860 high. Its local
  // origin is the pivot, so the corner lies at -0.25 * 1040 = -260 and -0.75 * 1860 = -1395.
  EXPECT_EQ(screenRect.rect(), (Rect{-260, -1395, 1040, 1860}));
  EXPECT_TRUE(Near(screenRect.offsetMin(), {10, 20}));
  EXPECT_TRUE(Near(screenRect.offsetMax(), {-30, -40}));
  Canvas& c = *canvas->GetComponent<Canvas>();
  EXPECT_EQ(c.sortingOrder(), 2);
  // Screen spans 10 to 1050 and 20 to 1880 on the canvas, so its centre is (530, 950). Play's
  // centre is 100 below that, at (530, 850), and taking off half of 300 by 120 gives the corner
  // (380, 790).
  EXPECT_EQ(c.GetScreenRect(*GetRectTransform(*play)), (Rect{380, 790, 300, 120}));

  Image& image = *play->GetComponent<Image>();
  EXPECT_EQ(image.color(), (ColorRGBA{1, 0, 0, 1}));
  EXPECT_EQ(image.sprite(), "button.png");
  EXPECT_EQ(image.material().shader(), "RadialFill");
  // Authored as 0, so presence is what counts: an explicit zero must not be dropped.
  EXPECT_TRUE(image.material().HasFloat("_Width"));
  EXPECT_EQ(play->GetComponent<Button>()->targetGraphic(), &image);
  // The image's alpha of 1 times the 0.5 of the GroupFader on its parent, Screen.
  EXPECT_FLOAT_EQ(image.EffectiveColor().a, 0.5f);
  BasicText& title = *live.FindEntity("Title")->GetComponent<BasicText>();
  EXPECT_EQ(title.alignment(), TextAlignment::MiddleCenter);
  EXPECT_EQ(title.fontSize(), 48);
  EXPECT_FALSE(title.wrap());

  // The authored click wiring reaches the slider, whose fill follows.
  auto* events = live.FindFirstActive<UiEventSystem>();
  ASSERT_NE(events, nullptr);
  EXPECT_EQ(events->dragThreshold(), 12);
  PointerDriver driver(*events);
  // This is the centre of Play, so a layout change in kCanvas has to move the point as well. The
  // click passes 3 to a slider with a maximum of 5, hence the fill at 0.6.
  driver.Tap(530, 850);
  Slider& bar = *live.FindEntity("Bar")->GetComponent<Slider>();
  EXPECT_EQ(bar.value(), 3);
  EXPECT_FLOAT_EQ(bar.fillRect()->anchorMax().x, 0.6f);
}

TEST_F(UiContentTest, BadUiContentIsReportedWithItsPlace) {
  // The place 2:52 counts lines and columns inside the raw string; column 52 is where the value of
  // anchorMid opens. Indenting that line differently changes the expected text.
  EXPECT_EQ(ErrorOf(R"({"scene": [{"name": "Canvas", "transformType": "RectTransform",
                        "transform": {"anchorMid": {"x": 0}}}]})"),
            "ui.json:2:52: /scene/0/transform/anchorMid (Canvas): unknown field \"anchorMid\" of "
            "RectTransform (did you mean \"anchorMin\"?)");
  // Just the start of the list of choices is matched, so the names after UpperLeft are not pinned
  // here.
  EXPECT_NE(ErrorOf(R"({"scene": [{"name": "C", "components": [
                        {"type": "Text", "alignment": "Centre"}]}]})")
                .find("/scene/0/components/0/alignment (C): expected one of UpperLeft"),
            std::string::npos);

  // A widget on a plain Transform: the check names the entity.
  loader.Load({{"ui.json", R"({"scene": [{"name": "Canvas", "transformType": "RectTransform",
      "components": [{"type": "Canvas"}],
      "children": [{"name": "Logo", "components": [{"type": "Image"}]}]}]})"}});
  ContentReport report;
  loader.Validate(report);
  ASSERT_TRUE(report.hasErrors());
  EXPECT_EQ(report.entries()[0].where, "Canvas/Logo");
}

TEST_F(UiContentTest, TemplateCopiesUnderACanvasKeepTheirLayout) {
  loader.Load({{"ui.json", R"({"templates": [
      {"name": "Message", "transformType": "RectTransform",
       "transform": {"anchorMin": {"x": 0.5, "y": 1}, "anchorMax": {"x": 0.5, "y": 1},
                     "pivot": {"x": 0.5, "y": 1}, "anchoredPosition": {"x": 0, "y": -50},
                     "sizeDelta": {"x": 400, "y": 80}},
       "children": [{"name": "Label", "transformType": "RectTransform",
                     "transform": {"anchorMin": {"x": 0, "y": 0}, "anchorMax": {"x": 1, "y": 1},
                                   "offsetMin": {"x": 8, "y": 8}, "offsetMax": {"x": -8, "y": -8}}}]}]})"}});
  Entity* canvas =
      live.CreateEntity("Canvas", nullptr, TypeRegistry::Global().Find<RectTransform>());
  canvas->AddComponent<Canvas>();
  auto* tmpl = db.Find<EntityTemplate>("Message");
  Entity* copy = live.Instantiate(*tmpl->root(), &canvas->transform());
  RectTransform& rt = *GetRectTransform(*copy);
  EXPECT_TRUE(Near(rt.anchoredPosition(), {0, -50}));
  // Anchor and pivot are both at the top centre. The canvas is 1920 high with its origin in the
  // middle, so its top is at 960, and 960 - 50 = 910.
  EXPECT_TRUE(Near(XY(copy->transform().localPosition()), {0, 910}));
  auto& label = dynamic_cast<RectTransform&>(*copy->transform().GetChild(0));
  EXPECT_EQ(label.rect().size(), (Vec2{384, 64}));
  EXPECT_TRUE(Near(label.offsetMin(), {8, 8}));
}

TEST_F(UiContentTest, EveryUiTypeRoundTripsThroughJson) {
  const char* names[] = {"RectTransform", "Canvas", "CanvasScaler", "GroupFader",
                         "Image",         "Text",   "BasicText",    "WorldText",
                         "Button",        "Slider", "UiEventSystem"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const TypeInfo* type = TypeRegistry::Global().Find(name);
    ASSERT_NE(type, nullptr);
    std::unique_ptr<Object> first = type->Create(), second = type->Create();
    if (auto* image = dynamic_cast<Image*>(first.get())) image->material().SetFloat("_Width", 0.1f);
    std::string written, rewritten;
    JsonWriter w1(written);
    type->WriteFields(first.get(), w1);
    ReadContext ctx("roundtrip.json");
    type->ReadFields(second.get(), Json::parse(written), ctx);
    JsonWriter w2(rewritten);
    type->WriteFields(second.get(), w2);
    // Objects are compared through their written text, so the types need no equality operator.
    EXPECT_EQ(rewritten, written);
  }
}

}  // namespace
}  // namespace engine::ui
