#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/ui/canvas_scaler.h"
#include "platform/ui/safe_area.h"
#include "platform/ui/ui_event_system.h"
#include "tests/platform/ui/ui_fixture.h"

namespace engine::ui {
namespace {

using CanvasTest = UiTest;

struct ScalerCase {
  CanvasScaleMode mode;
  Vec2 reference;
  float match;
  float constant;
  Vec2 screen;
  float factor;
};

// The width and height ratios blend as powers, not as a plain average: at match 0.5 a 2160 x 1920
// screen has ratios 2 and 1 and gives sqrt(2), where an average would give 1.5.
TEST_F(CanvasTest, ScaleFactorTable) {
  constexpr auto kScreen = CanvasScaleMode::ScaleWithScreenSize;
  constexpr auto kConstant = CanvasScaleMode::ConstantPixelSize;
  const ScalerCase cases[] = {
      {kScreen, {1080, 1920}, 0, 1, {1080, 1920}, 1},
      {kScreen, {1080, 1920}, 0.5f, 1, {540, 960}, 0.5f},
      {kScreen, {1080, 1920}, 0, 1, {2160, 1920}, 2},
      {kScreen, {1080, 1920}, 1, 1, {2160, 1920}, 1},
      {kScreen, {1080, 1920}, 0.5f, 1, {2160, 1920}, std::sqrt(2.0f)},
      {kScreen, {1080, 1920}, 1, 1, {1080, 2340}, 2340.0f / 1920.0f},
      {kScreen, {1080, 1920}, 7, 1, {1080, 2340}, 2340.0f / 1920.0f},  // match clamped to 1
      {kScreen, {0, 1920}, 0, 1, {1080, 1920}, 1},                     // unusable reference
      {kConstant, {1080, 1920}, 0, 2, {500, 500}, 2},
      {kConstant, {1080, 1920}, 0, 0, {500, 500}, 1},  // unusable constant
  };
  CanvasScaler& scaler = *Ui("Scaler")->AddComponent<CanvasScaler>();
  for (const ScalerCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "screen " << c.screen.x << "x" << c.screen.y << " match "
                                      << c.match << " constant " << c.constant);
    // The rows share one scaler, so the four settings are written again for each row; a skipped
    // one would leak in from the row before.
    scaler.SetScaleMode(c.mode);
    scaler.SetReferenceResolution(c.reference);
    scaler.SetMatchWidthOrHeight(c.match);
    scaler.SetScaleFactor(c.constant);
    EXPECT_NEAR(scaler.ScaleFactorFor(c.screen), c.factor, 1e-5f);
  }
}

// The shorter side of the screen matches the shorter side of the reference,
// whichever way each is turned; the match blend plays no part.
TEST_F(CanvasTest, ShorterSideMatchingFollowsTheScreensShorterSide) {
  CanvasScaler& scaler = *Ui("Scaler")->AddComponent<CanvasScaler>();
  scaler.SetScreenMatchMode(ScreenMatchMode::ShorterSide);
  scaler.SetMatchWidthOrHeight(1);
  struct Case {
    Vec2 reference, screen;
    float factor;
  };
  const Case cases[] = {
      {{1080, 1920}, {540, 960}, 0.5f},      {{1080, 1920}, {960, 540}, 0.5f},
      {{1080, 1920}, {1280, 720}, 2.0f / 3}, {{1080, 1920}, {1080, 2400}, 1},
      {{1080, 1920}, {2560, 1080}, 1},       {{1920, 1080}, {540, 960}, 0.5f},
      {{1080, 1920}, {0, 960}, 1},  // unusable screen
  };
  for (const Case& c : cases) {
    scaler.SetReferenceResolution(c.reference);
    EXPECT_NEAR(scaler.ScaleFactorFor(c.screen), c.factor, 1e-5f)
        << c.screen.x << "x" << c.screen.y;
  }
}

TEST_F(CanvasTest, RootRectIsTheScreenInCanvasUnitsAndWorldIsPixels) {
  Entity* canvasEntity = MakeCanvas("Canvas", {2160, 1920});
  Canvas& canvas = *canvasEntity->GetComponent<Canvas>();
  CanvasScaler& scaler = *canvasEntity->AddComponent<CanvasScaler>();
  EXPECT_EQ(canvas.scaleFactor(), 2);
  // Factor 2 turns 2160 x 1920 pixels into 1080 x 960 units, and the rect starts at minus half of
  // that because the pivot is central.
  EXPECT_EQ(Rt(canvasEntity).rect(), (Rect{-540, -480, 1080, 960}));

  Entity* full = Ui("Full", canvasEntity);
  Rt(full).SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  std::array<Vec3, 4> corners = Rt(full).GetWorldCorners();
  EXPECT_TRUE(Near(XY(corners[0]), {0, 0}));
  EXPECT_TRUE(Near(XY(corners[2]), {2160, 1920}));

  Entity* box = Box("Box", canvasEntity, {100, 50}, {40, 20});
  // The screen centre is (1080, 960). The box centre lies 100 x 2 and 50 x 2 pixels from it, at
  // (1280, 1060), and half the doubled size, (40, 20), comes off for the corner.
  EXPECT_EQ(canvas.GetScreenRect(Rt(box)), (Rect{1240, 1040, 80, 40}));
  EXPECT_TRUE(Near(canvas.ScreenToCanvas({1280, 1060}), {100, 50}));
  EXPECT_TRUE(Near(canvas.CanvasToScreen({100, 50}), {1280, 1060}));

  // Matching the height instead: the canvas is 1920 high again and wider.
  scaler.SetMatchWidthOrHeight(1);
  EXPECT_EQ(Rt(canvasEntity).rect().size(), (Vec2{2160, 1920}));
  EXPECT_TRUE(Near(XY(Rt(full).GetWorldCorners()[2]), {2160, 1920}));
}

TEST_F(CanvasTest, CanvasesTakeTheEventSystemsScreenSize) {
  Entity* first = MakeCanvas("First", {100, 100});
  auto* events = scene.CreateEntity("EventSystem")->AddComponent<UiEventSystem>();
  // The first canvas already exists with another size, so this must reach canvases made before the
  // event system.
  events->SetScreenSize({720, 1280});
  EXPECT_EQ(first->GetComponent<Canvas>()->screenSize(), (Vec2{720, 1280}));
  // A canvas made later takes it when it is enabled.
  Entity* later = Ui("Later");
  Canvas* canvas = later->AddComponent<Canvas>();
  EXPECT_EQ(canvas->screenSize(), (Vec2{720, 1280}));
  EXPECT_EQ(Rt(later).rect().size(), (Vec2{720, 1280}));
}

TEST_F(CanvasTest, NestedCanvasIsPartOfItsRootsTree) {
  Entity* root = MakeCanvas();
  Entity* nested = Box("Nested", root, {10, 10}, {50, 50});
  nested->AddComponent<Canvas>();
  // A root canvas has its rect set from the screen; a nested one keeps its own 50 x 50 layout, and
  // RootOf skips past it to the outer canvas.
  EXPECT_FALSE(nested->GetComponent<Canvas>()->IsRootCanvas());
  EXPECT_EQ(Rt(nested).rect(), (Rect{-25, -25, 50, 50}));  // not driven
  EXPECT_EQ(Canvas::RootOf(*nested), root->GetComponent<Canvas>());
}

}  // namespace
}  // namespace engine::ui

namespace engine::ui {
namespace {

// A safe area keeps clear of what covers the screen's edges: its rectangle
// is the display's safe area at every layout, an element anchored to its top
// left corner sits inside it, and an area outside the screen is cut to it.
TEST_F(CanvasTest, ASafeAreaFollowsTheDisplaysSafeAreaAtEachLayout) {
  auto* events = scene.CreateEntity("Events")->AddComponent<UiEventSystem>();
  Entity* canvasEntity = MakeCanvas("Canvas", {1080, 1920});
  Canvas& canvas = *canvasEntity->GetComponent<Canvas>();
  Entity* area = Ui("Safe", canvasEntity);
  area->AddComponent<SafeArea>();
  Entity* corner = Ui("Corner", area);
  Rt(corner).SetLayout({0, 1}, {0, 1}, {0, 1}, {}, {100, 50});
  EXPECT_EQ(canvas.GetScreenRect(Rt(area)), (Rect{0, 0, 1080, 1920})) << "no safe area: all";

  display.SetSafeArea(Rect{0, 60, 1080, 1760});  // a notch above, a bar below
  events->SetScreenSize({1080, 1920});
  EXPECT_EQ(canvas.GetScreenRect(Rt(area)), (Rect{0, 60, 1080, 1760}));
  EXPECT_EQ(canvas.GetScreenRect(Rt(corner)), (Rect{0, 1770, 100, 50}));

  // Turned to landscape, with the notch on the left now.
  display.SetSafeArea(Rect{90, 0, 1830, 1080});
  events->SetScreenSize({1920, 1080});
  EXPECT_EQ(canvas.GetScreenRect(Rt(area)), (Rect{90, 0, 1830, 1080}));
  EXPECT_EQ(canvas.GetScreenRect(Rt(corner)), (Rect{90, 1030, 100, 50}));

  display.SetSafeArea(Rect{-50, -50, 5000, 5000});
  EXPECT_EQ(display.safeArea(), (Rect{0, 0, 1920, 1080}));
  display.SetSafeArea(Rect{3000, 0, 10, 10});  // nothing of the screen: all of it
  EXPECT_EQ(display.safeArea(), (Rect{0, 0, 1920, 1080}));
}

// A safe area that an animation moved (a closed screen parked off to the
// side) stays moved when the screen is laid out again, fitted anew.
TEST_F(CanvasTest, ASafeAreaMovedAwayStaysAwayAtTheNextLayout) {
  auto* events = scene.CreateEntity("Events")->AddComponent<UiEventSystem>();
  Entity* canvasEntity = MakeCanvas("Canvas", {1080, 1920});
  Canvas& canvas = *canvasEntity->GetComponent<Canvas>();
  Entity* area = Ui("Safe", canvasEntity);
  area->AddComponent<SafeArea>();
  display.SetSafeArea(Rect{0, 60, 1080, 1760});
  events->SetScreenSize({1080, 1920});
  Vec3 parked = Rt(area).localPosition();
  parked.x -= 2048;
  Rt(area).SetLocalPosition(parked);
  display.SetSafeArea(Rect{0, 100, 1080, 1700});
  events->SetScreenSize({1080, 1920});
  const Rect moved = canvas.GetScreenRect(Rt(area));
  EXPECT_FLOAT_EQ(moved.x, -2048);
  EXPECT_NEAR(moved.y, 100, 0.01);
  EXPECT_NEAR(moved.height, 1700, 0.01);
}

}  // namespace
}  // namespace engine::ui
