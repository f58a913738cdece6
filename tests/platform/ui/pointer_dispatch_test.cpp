/*
 * Checks how a UI event system turns pointer input into notifications: which elements a point
 * hits, which handler receives a press, release, click or drag, how further fingers are treated,
 * and how recorded input plays back. Spy components on the entities append each notification to
 * one shared log. A test feeds input through the pointer driver, which converts it for the event
 * system, then takes the log and compares it entry by entry. Taking the log also empties it, so
 * each comparison covers just what happened since the last one, and the order of entries matters
 * as much as their presence.
 */
#include <functional>
#include <optional>

#include "platform/core/console.h"
#include "platform/ui/button.h"
#include "platform/ui/group_fader.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_driver.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event_system.h"
#include "tests/platform/ui/ui_fixture.h"

namespace engine::ui {
namespace {

using Log = std::vector<std::string>;
// One log for all spies, so that the order of notifications across different entities can be
// checked. It is a global and outlives a test, hence the clearing in SetUp.
Log g_log;

// Records every pointer notification as "<entity>.<Notification>".
struct PointerSpy : Component,
                    IPointerDownHandler,
                    IPointerUpHandler,
                    IPointerClickHandler,
                    IBeginDragHandler,
                    IDragHandler,
                    IEndDragHandler {
  // Optional hooks, run after the entry is logged; an empty one is skipped. They let a test change
  // the event data or call the event system from inside a handler.
  std::function<void(PointerEventData&)> onDown;
  std::function<void(PointerEventData&)> onDrag;
  void Record(const char* what) { g_log.push_back(entity().name() + "." + what); }
  void OnPointerDown(PointerEventData& e) override {
    Record("Down");
    if (onDown) onDown(e);
  }
  void OnPointerUp(PointerEventData&) override { Record("Up"); }
  void OnPointerClick(PointerEventData&) override { Record("Click"); }
  void OnBeginDrag(PointerEventData&) override { Record("BeginDrag"); }
  void OnDrag(PointerEventData& e) override {
    Record("Drag");
    if (onDrag) onDrag(e);
  }
  void OnEndDrag(PointerEventData&) override { Record("EndDrag"); }
};

// Hears the fingers that join the one driving the pointer.
struct ExtraSpy : Component, IExtraPointerHandler {
  // The finger's id is part of the entry, as in "Area.ExtraDown 2", because several extra fingers
  // can be down on one entity at once.
  void Record(const char* what, const PointerEventData& e) {
    g_log.push_back(entity().name() + "." + what + " " + std::to_string(e.pointerId));
  }
  void OnExtraPointerDown(PointerEventData& e) override { Record("ExtraDown", e); }
  void OnExtraPointerUp(PointerEventData& e) override { Record("ExtraUp", e); }
};

// Takes presses and clicks only: drags pass it by.
struct ClickSpy : Component, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler {
  void Record(const char* what) { g_log.push_back(entity().name() + "." + what); }
  void OnPointerDown(PointerEventData&) override { Record("Down"); }
  void OnPointerUp(PointerEventData&) override { Record("Up"); }
  void OnPointerClick(PointerEventData&) override { Record("Click"); }
};

// A 1080 x 1920 screen at one pixel per canvas unit; the tests speak in
// canvas points (origin at the screen centre), converted for the driver.
class PointerDispatchTest : public UiTest {
 protected:
  // The base set-up comes first because it registers the UI types that the components here belong
  // to. The driver is built on the event system, so that must exist before it.
  void SetUp() override {
    UiTest::SetUp();
    g_log.clear();
    events = scene.CreateEntity("EventSystem")->AddComponent<UiEventSystem>();
    driver.emplace(*events);
    canvas = MakeCanvas();
  }

  // The canvas centre lies at pixel (540, 960), half of 1080 x 1920, so canvas point (-100, 0)
  // becomes pixel (440, 960).
  static Vec2 Screen(Vec2 canvasPoint) { return canvasPoint + Vec2{540, 960}; }

  Entity* ImageBox(const std::string& name, Entity* parent, Vec2 center, Vec2 size) {
    Entity* e = Box(name, parent, center, size);
    e->AddComponent<Image>();
    return e;
  }

  // Keeps the order in which the raycast returns its hits, topmost first, so a comparison checks
  // stacking as well as membership. No hit gives an empty log.
  Log HitsAt(Vec2 canvasPoint) {
    Log names;
    for (auto& hit : events->RaycastAll(Screen(canvasPoint))) names.push_back(hit.entity()->name());
    return names;
  }

  void Press(Vec2 p) { driver->Press(Screen(p).x, Screen(p).y); }
  void MoveTo(Vec2 p) { driver->MoveTo(Screen(p).x, Screen(p).y); }
  void Release() { driver->Release(); }
  void Tap(Vec2 p) { driver->Tap(Screen(p).x, Screen(p).y); }
  // Returns the entries so far and leaves the log empty, so a test can check a gesture step by
  // step.
  Log TakeLog() { return std::exchange(g_log, {}); }

  UiEventSystem* events = nullptr;
  std::optional<PointerDriver> driver;
  Entity* canvas = nullptr;
};

TEST_F(PointerDispatchTest, HitsTopmostFirstAcrossSiblingsChildrenAndCanvases) {
  ImageBox("Background", canvas, {0, 0}, {1080, 1920});
  ImageBox("Left", canvas, {-200, 0}, {300, 300});
  Entity* right = ImageBox("Right", canvas, {-100, 0}, {300, 300});
  ImageBox("Icon", right, {0, 0}, {50, 50});
  Box("Label", canvas, {0, 0}, {1080, 1920})->AddComponent<Text>();  // no raycast target
  Entity* off = ImageBox("Switched off", canvas, {0, 0}, {1080, 1920});
  // One element has its Image disabled, the other its whole entity deactivated. Both cover the
  // full screen and were added last, so either would head the lists below if it still counted.
  off->GetComponent<Image>()->SetEnabled(false);
  Entity* hidden = ImageBox("Hidden", canvas, {0, 0}, {1080, 1920});
  hidden->SetActive(false);

  // Left spans x -350 to -50, Right -250 to 50 and Icon -125 to -75, so x = -100 is inside all
  // three. A child lies over its parent, and a later sibling over an earlier one.
  EXPECT_EQ(HitsAt({-100, 0}), (Log{"Icon", "Right", "Left", "Background"}));
  EXPECT_EQ(HitsAt({-300, 0}), (Log{"Left", "Background"}));
  // 140 is still inside the boxes' half height of 150, but outside the icon, which reaches only 25
  // from its centre.
  EXPECT_EQ(HitsAt({-200, 140}), (Log{"Right", "Left", "Background"}));
  EXPECT_EQ(HitsAt({0, 2000}), Log{});  // off the screen

  // A fader that does not block lets the pointer through its whole subtree.
  right->AddComponent<GroupFader>()->SetBlocksRaycasts(false);
  EXPECT_EQ(HitsAt({-100, 0}), (Log{"Left", "Background"}));

  // Later canvases lie over earlier ones unless their sorting order is lower.
  Entity* popup = MakeCanvas("Popup");
  ImageBox("Dialog", popup, {-100, 0}, {100, 100});
  Entity* under = MakeCanvas("Under");
  // This canvas is made last and would lie on top by creation order; the negative sorting order
  // puts its Floor at the end of the list instead.
  under->GetComponent<Canvas>()->SetSortingOrder(-1);
  ImageBox("Floor", under, {-100, 0}, {100, 100});
  EXPECT_EQ(HitsAt({-100, 0}), (Log{"Dialog", "Left", "Background", "Floor"}));
  EXPECT_EQ(events->Raycast(Screen({-100, 0})).entity()->name(), "Dialog");
}

TEST_F(PointerDispatchTest, ScaledAndRotatedElementsAreHitWhereTheyAreDrawn) {
  Entity* bar = ImageBox("Bar", canvas, {0, 0}, {200, 20});
  bar->transform().SetLocalEulerAngles({0, 0, 90});  // now 20 wide, 200 high
  // Unrotated, the bar would reach only 10 up and 100 sideways, so this pair of points tells the
  // two orientations apart.
  EXPECT_EQ(HitsAt({0, 90}), Log{"Bar"});
  EXPECT_EQ(HitsAt({90, 0}), Log{});
  bar->transform().SetLocalScale({0, 0, 0});  // scaled away: nothing to hit
  EXPECT_EQ(HitsAt({0, 0}), Log{});
}

TEST_F(PointerDispatchTest, GroupFaderAlphaMultipliesDownTheSubtree) {
  Entity* screen = ImageBox("Screen", canvas, {0, 0}, {100, 100});
  Entity* panel = ImageBox("Panel", screen, {0, 0}, {50, 50});
  Entity* icon = ImageBox("Icon", panel, {0, 0}, {10, 10});
  screen->AddComponent<GroupFader>()->SetAlpha(0.5f);
  GroupFader* panelFader = panel->AddComponent<GroupFader>();
  panelFader->SetAlpha(0.4f);
  EXPECT_FLOAT_EQ(GroupFader::EffectiveAlpha(*screen), 0.5f);
  // The icon has no fader of its own and gets the product of those above it: 0.5 * 0.4 = 0.2.
  EXPECT_FLOAT_EQ(GroupFader::EffectiveAlpha(*icon), 0.2f);
  Image* image = icon->GetComponent<Image>();
  image->SetColor({1, 0.5f, 1, 0.5f});
  image->SetTint({0.5f, 1, 1, 1});
  // Colour, tint and fader alpha multiply per channel: red 1 * 0.5, green 0.5 * 1, and alpha 0.5 *
  // 1 * 0.2 = 0.1.
  ColorRGBA drawn = image->EffectiveColor();
  EXPECT_FLOAT_EQ(drawn.r, 0.5f);
  EXPECT_FLOAT_EQ(drawn.g, 0.5f);
  EXPECT_FLOAT_EQ(drawn.a, 0.1f);
  // The 3 becomes 1, which leaves the screen's 0.5 alone in the product.
  panelFader->SetAlpha(3);  // clamped
  EXPECT_FLOAT_EQ(GroupFader::EffectiveAlpha(*icon), 0.5f);
  panelFader->SetEnabled(false);  // a switched-off fader does not count
  panelFader->SetAlpha(0);
  EXPECT_FLOAT_EQ(GroupFader::EffectiveAlpha(*icon), 0.5f);
}

TEST_F(PointerDispatchTest, PressReleaseClickAndDragRouting) {
  Entity* area = ImageBox("Area", canvas, {0, 0}, {600, 600});
  area->AddComponent<PointerSpy>();

  Tap({0, 0});
  EXPECT_EQ(TakeLog(), (Log{"Area.Down", "Area.Up", "Area.Click"}));

  // Within the threshold (10 pixels) the pointer may wander: still a click.
  Press({0, 0});
  // The distance is the straight line from the press point: the root of 36 + 49 is about 9.2,
  // under 10, although the two offsets add up to 13.
  MoveTo({6, 7});
  Release();
  EXPECT_EQ(TakeLog(), (Log{"Area.Down", "Area.Up", "Area.Click"}));

  // Beyond it a drag begins; the click is off for this press.
  Press({0, 0});
  MoveTo({6, 6});
  EXPECT_EQ(TakeLog(), Log{"Area.Down"});
  MoveTo({10, 0});  // exactly at the threshold
  EXPECT_EQ(TakeLog(), (Log{"Area.BeginDrag", "Area.Drag"}));
  EXPECT_TRUE(events->pointerData().dragging);
  MoveTo({10, 0});  // no movement, no notification
  MoveTo({0, 0});   // back at the press point: still dragging
  EXPECT_EQ(TakeLog(), Log{"Area.Drag"});
  Release();
  // The release is reported before the end of the drag, and no click follows, even though the
  // pointer came back to where it was pressed.
  EXPECT_EQ(TakeLog(), (Log{"Area.Up", "Area.EndDrag"}));
  EXPECT_FALSE(events->pointerData().dragging);

  // Events of a press stay with the pressed element, even off every element.
  Press({0, 0});
  // The area ends at y = 300, so this point hits nothing. The current raycast becomes empty while
  // the press raycast keeps the area, which goes on receiving the events.
  MoveTo({0, 500});
  EXPECT_EQ(events->pointerData().pointerCurrentRaycast.get(), nullptr);
  EXPECT_EQ(events->pointerData().pointerPressRaycast.get(), area);
  Release();
  EXPECT_EQ(TakeLog(),
            (Log{"Area.Down", "Area.BeginDrag", "Area.Drag", "Area.Up", "Area.EndDrag"}));
}

TEST_F(PointerDispatchTest, EventsGoToTheNearestHandlerOfTheirKind) {
  Entity* list = ImageBox("List", canvas, {0, 0}, {600, 600});
  list->AddComponent<PointerSpy>();
  Entity* row = ImageBox("Row", list, {0, 100}, {600, 100});
  row->AddComponent<ClickSpy>();
  Entity* label = Box("Label", row, {0, 0}, {600, 100});
  label->AddComponent<Image>();  // no handlers: the row and the list act for it
  ImageBox("Other", list, {0, -100}, {600, 100})->AddComponent<ClickSpy>();

  Tap({0, 100});
  // The label is hit first but handles nothing, so the search climbs to its parent. The row
  // answers there, and the list further up hears none of it.
  EXPECT_EQ(TakeLog(), (Log{"Row.Down", "Row.Up", "Row.Click"}));

  // The row does not drag, so the list does; the drag ends the click.
  Press({0, 100});
  MoveTo({0, 150});
  Release();
  // Press and drag targets are looked up separately: the row keeps its press and gets the Up,
  // while the list one level higher gets the drag.
  EXPECT_EQ(TakeLog(), (Log{"Row.Down", "List.BeginDrag", "List.Drag", "Row.Up", "List.EndDrag"}));

  // Pressed on one row, released on another: no click for either.
  events->SetDragThreshold(1000);
  Press({0, 100});
  MoveTo({0, -100});
  Release();
  EXPECT_EQ(TakeLog(), (Log{"Row.Down", "Row.Up"}));
}

TEST_F(PointerDispatchTest, APressHandlerCanDropTheDragThreshold) {
  Entity* area = ImageBox("Area", canvas, {0, 0}, {600, 600});
  // The flag is set during the press and must hold for the moves after it. With the usual
  // threshold of 10, the one-pixel move below would start no drag.
  area->AddComponent<PointerSpy>()->onDown = [](PointerEventData& e) {
    e.useDragThreshold = false;
  };
  Press({0, 0});
  MoveTo({1, 0});
  EXPECT_EQ(TakeLog(), (Log{"Area.Down", "Area.BeginDrag", "Area.Drag"}));
  EXPECT_TRUE(Near(events->pointerData().delta, {1, 0}));
  EXPECT_TRUE(Near(events->pointerData().pressPosition, Screen({0, 0})));
}

TEST_F(PointerDispatchTest, DisablingTheEventSystemEndsThePress) {
  Entity* area = ImageBox("Area", canvas, {0, 0}, {600, 600});
  area->AddComponent<PointerSpy>();
  Press({0, 0});
  MoveTo({50, 0});
  // Disabling in mid-drag finishes the gesture itself: the area gets Up and EndDrag but no Click,
  // so no handler is left believing it is still pressed.
  events->SetEnabled(false);
  EXPECT_EQ(TakeLog(),
            (Log{"Area.Down", "Area.BeginDrag", "Area.Drag", "Area.Up", "Area.EndDrag"}));
  // The gesture has already ended, so neither this late release nor a new tap may notify anything
  // while the system is off.
  Release();
  Tap({0, 0});
  EXPECT_EQ(TakeLog(), Log{});
}

TEST_F(PointerDispatchTest, PointerInputFromInsideAHandlerIsRefused) {
  Entity* area = ImageBox("Area", canvas, {0, 0}, {600, 600});
  area->AddComponent<PointerSpy>()->onDown = [this](PointerEventData&) {
    // Runs while the press is still being dispatched. The call must change nothing but leave one
    // console message, so the pointer still counts as down afterwards.
    events->PointerUp(Screen({0, 0}));
  };
  // Must be in place before the press, since the message is written during it.
  ScopedConsoleCapture capture;
  Press({0, 0});
  EXPECT_TRUE(events->isPointerDown());
  ASSERT_EQ(capture.texts().size(), 1u);
  EXPECT_NE(capture.texts()[0].find("from inside a pointer handler"), std::string::npos);
}

TEST_F(PointerDispatchTest, TheObserverSeesEveryTakenInputAndFeedingItBackPlaysTheSame) {
  Entity* area = ImageBox("Area", canvas, {0, 0}, {600, 600});
  auto* spy = area->AddComponent<PointerSpy>();
  // A nested release is refused: it must not reach the recording either.
  spy->onDown = [this](PointerEventData&) { events->PointerUp(Screen({0, 0})); };
  std::vector<PointerInput> seen;
  events->SetInputObserver([&](const PointerInput& input) { seen.push_back(input); });
  ScopedConsoleCapture capture;
  Tap({0, 0});
  Press({0, 0});
  MoveTo({40, 0});
  Release();
  const Log played = TakeLog();
  using Kind = PointerInput::Kind;
  // The tap gives Down and Up, the drag Down, Move and Up. The two nested releases, one for each
  // press, would make it seven if they were recorded.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].kind, Kind::Down);
  EXPECT_EQ(seen[1].kind, Kind::Up);
  EXPECT_EQ(seen[3].kind, Kind::Move);
  EXPECT_TRUE(Near(seen[3].position, Screen({40, 0})));
  // Inputs the system ignores (a move with nothing pressed) are seen too, so
  // that a replay gives the system exactly what it was given.
  events->PointerMove(Screen({1, 1}));
  EXPECT_EQ(seen.size(), 6u);
  // Drops the ignored move again, so that the replay holds exactly the five inputs that produced
  // the played log.
  seen.pop_back();

  // The observer goes before the replay: if it heard the fed inputs, it would append to the very
  // vector the loop is walking.
  events->SetInputObserver({});
  for (const PointerInput& input : seen) events->Feed(input);
  EXPECT_EQ(TakeLog(), played);
}

TEST_F(PointerDispatchTest, FingersThatJoinTheDrivingOnePressDragAndClickNothing) {
  Entity* area = ImageBox("Area", canvas, {0, 0}, {1080, 1920});
  area->AddComponent<PointerSpy>();
  area->AddComponent<ExtraSpy>();
  // Lies over the area and takes presses, so a Button entry in the log shows that a finger was
  // treated as the driving one.
  ImageBox("Button", area, {300, 0}, {200, 200})->AddComponent<ClickSpy>();
  auto press = [&](Vec2 p, int finger) { driver->Press(Screen(p).x, Screen(p).y, finger); };
  auto move = [&](Vec2 p, int finger) { driver->Move(Screen(p).x, Screen(p).y, finger); };

  press({0, 0}, 1);
  press({300, 0}, 2);   // on the button: told to the area above it, no press
  press({300, 0}, 2);   // already down
  // This is 300 pixels from where finger 2 went down, far past the drag threshold, yet only its
  // stored position changes.
  move({300, 300}, 2);  // no drag
  EXPECT_EQ(events->pointersDown(), 2);
  ASSERT_NE(events->extraPointerData(2), nullptr);
  EXPECT_TRUE(Near(events->extraPointerData(2)->position, Screen({300, 300})));
  move({300, 0}, 2);
  driver->Release(2);  // back on the button: no click
  EXPECT_EQ(TakeLog(), (Log{"Area.Down", "Area.ExtraDown 2", "Area.ExtraUp 2"}));
  EXPECT_EQ(events->pointerData().pointerId, 1);

  move({0, 100}, 1);
  press({300, 0}, 3);
  driver->Release(1);  // the driving finger lifted: the third stays extra
  press({300, 0}, 4);  // none drives now: this one presses
  driver->Release(3);
  driver->Release(4);
  // Finger 3 joined as an extra and ends as one, even after finger 1 has lifted. Finger 4 came
  // down when none was driving, so it gets a full press and click on the button while finger 3 is
  // still down.
  EXPECT_EQ(TakeLog(),
            (Log{"Area.BeginDrag", "Area.Drag", "Area.ExtraDown 3", "Area.Up", "Area.EndDrag",
                 "Button.Down", "Area.ExtraUp 3", "Button.Up", "Button.Click"}));
  EXPECT_EQ(events->pointersDown(), 0);

  // Disabling ends every finger; the driver is told to forget them.
  press({0, 0}, 0);
  press({0, 0}, 5);
  events->SetEnabled(false);
  driver->ForgetAll();
  events->SetEnabled(true);
  // The driving finger is ended before the extra one, and neither gives a click.
  EXPECT_EQ(TakeLog(), (Log{"Area.Down", "Area.ExtraDown 5", "Area.Up", "Area.ExtraUp 5"}));
  EXPECT_EQ(events->pointersDown(), 0);
  // A finger's extra data is gone once it has ended; asking for it gives null.
  EXPECT_EQ(events->extraPointerData(5), nullptr);
}

TEST_F(PointerDispatchTest, FingersKeepTheirIdsThroughTheObserverAndFeed) {
  Entity* area = ImageBox("Area", canvas, {0, 0}, {1080, 1920});
  area->AddComponent<PointerSpy>();
  area->AddComponent<ExtraSpy>();
  std::vector<PointerInput> seen;
  events->SetInputObserver([&](const PointerInput& input) { seen.push_back(input); });
  driver->Press(540, 960, 2);
  driver->Press(600, 960, 7);
  driver->Move(700, 960, 2);
  // A release carries no position. The driver fills in the finger's own last one, (600, 960) for
  // finger 7, although finger 2 moved to (700, 960) in between.
  driver->Release(7);
  driver->Release(2);
  const Log played = TakeLog();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[1].pointerId, 7);
  EXPECT_EQ(seen[2].pointerId, 2);
  EXPECT_TRUE(Near(seen[3].position, {600, 960})) << "each finger lifts where it was";
  EXPECT_TRUE(Near(seen[4].position, {700, 960}));
  events->SetInputObserver({});
  // The ids must survive the replay: they decide which finger drives and which is extra, and so
  // which handlers are called.
  for (const PointerInput& input : seen) events->Feed(input);
  EXPECT_EQ(TakeLog(), played);
  EXPECT_EQ(played, (Log{"Area.Down", "Area.ExtraDown 7", "Area.BeginDrag", "Area.Drag",
                         "Area.ExtraUp 7", "Area.Up", "Area.EndDrag"}));
}

TEST_F(PointerDispatchTest, DriverScalesItsScreenAndFlipsTopLeftCoordinates) {
  events->SetScreenSize({540, 960});
  Entity* corner = Box("Corner", canvas, {0, 0}, {100, 100});
  Rt(corner).SetLayout({0, 1}, {0, 1}, {0, 1}, {0, 0}, {100, 100});  // top-left corner
  corner->AddComponent<Image>();
  corner->AddComponent<PointerSpy>();
  PointerDriver window(*events, {1080, 1920}, ScreenOrigin::TopLeft);
  // Halved from 1080 x 1920 to 540 x 960 and flipped vertically, the window's top right corner
  // becomes (540, 960). In the same way the tap at (50, 50) becomes (25, 935), near the top.
  EXPECT_TRUE(Near(window.ToEventPixels({1080, 0}), {540, 960}));
  window.Tap(50, 50);
  EXPECT_EQ(TakeLog(), (Log{"Corner.Down", "Corner.Up", "Corner.Click"}));
  // Becomes (25, 10), near the bottom. Without the flip, this tap and the one before would trade
  // places.
  window.Tap(50, 1900);
  EXPECT_EQ(TakeLog(), Log{});
}

TEST_F(PointerDispatchTest, ButtonClicksOnlyWhileInteractable) {
  Entity* buttonEntity = ImageBox("Button", canvas, {0, 0}, {200, 100});
  Button* button = buttonEntity->AddComponent<Button>();
  Image* background = buttonEntity->GetComponent<Image>();
  button->SetTargetGraphic(background);
  int clicks = 0;
  button->onClick.AddListener(Callback<>(nullptr, &clicks, [&] { ++clicks; }));

  Press({0, 0});
  EXPECT_FLOAT_EQ(background->tint().r, 0.784f);  // pressed tint
  Release();
  EXPECT_EQ(clicks, 1);
  // Letting go restores the plain white tint, so the pressed look does not outlast the press.
  EXPECT_EQ(background->tint(), (ColorRGBA{1, 1, 1, 1}));

  button->SetInteractable(false);
  // The disabled look shows at once, without any pointer input.
  EXPECT_FLOAT_EQ(background->tint().a, 0.5f);
  Tap({0, 0});
  EXPECT_EQ(clicks, 1);

  button->SetInteractable(true);
  GroupFader* fader = canvas->AddComponent<GroupFader>();
  // The fader sits on the canvas above the button. The button's own flag is still true, but a
  // click needs both to allow it.
  fader->SetInteractable(false);
  Tap({0, 0});
  EXPECT_EQ(clicks, 1);
  fader->SetInteractable(true);
  Tap({0, 0});
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace engine::ui
