// The window's pointer as the UI's finger: window coordinates to the UI's
// pixels at any window and drawable size, resizes, and the cancelled press.
#include "platform/app/window_pointer_input.h"
#include "platform/core/reflection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/camera.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_types.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;
using Kind = WindowEvent::Kind;

// Checks how window events become UI pointer callbacks. Each test builds a WindowPointerInput over
// the fixture's event system, feeds it window events through Handle, and compares the callbacks
// that PointerSpy appended to the shared log. The spy sits on a target entity under a scaled
// canvas, so an event is logged only if its position maps onto the target. Since callbacks share
// one log, the comparisons check their order as well as their presence, and a test with several
// rounds clears the log between them.
struct PointerSpy : Component,
                    ui::IPointerDownHandler,
                    ui::IPointerUpHandler,
                    ui::IPointerClickHandler,
                    ui::IBeginDragHandler,
                    ui::IDragHandler,
                    ui::IEndDragHandler,
                    ui::IExtraPointerHandler {
  // Not owned. The handlers use it without a null check, so SetUp points it at the fixture's log
  // before any event is sent.
  Log* log = nullptr;
  void OnExtraPointerDown(ui::PointerEventData&) override { log->push_back("ExtraDown"); }
  void OnExtraPointerUp(ui::PointerEventData&) override { log->push_back("ExtraUp"); }
  void OnPointerDown(ui::PointerEventData&) override { log->push_back("Down"); }
  void OnPointerUp(ui::PointerEventData&) override { log->push_back("Up"); }
  void OnPointerClick(ui::PointerEventData&) override { log->push_back("Click"); }
  void OnBeginDrag(ui::PointerEventData&) override { log->push_back("BeginDrag"); }
  void OnDrag(ui::PointerEventData&) override { log->push_back("Drag"); }
  void OnEndDrag(ui::PointerEventData&) override { log->push_back("EndDrag"); }
};

// A canvas scaled from the 1080 x 1920 reference with a 300 x 200 target whose
// centre lies at (540, 1460) of the reference screen, counted from the top left.
class WindowPointerInputTest : public ::testing::Test {
 protected:
  // The UI types are registered first because the lookup of RectTransform below reads the same
  // global registry. The canvas and the target are created with that type so that they can be laid
  // out as rectangles.
  void SetUp() override {
    ui::RegisterUiTypes(TypeRegistry::Global());
    scene.SetService(&display);
    events = scene.CreateEntity("EventSystem")->AddComponent<ui::UiEventSystem>();
    const TypeInfo* rect = TypeRegistry::Global().Find<ui::RectTransform>();
    Entity* canvas = scene.CreateEntity("Canvas", nullptr, rect);
    canvas->AddComponent<ui::Canvas>();
    canvas->AddComponent<ui::CanvasScaler>();
    Entity* target = scene.CreateEntity("Target", &canvas->transform(), rect);
    // Anchored and pivoted at the canvas centre, 500 units down: 960 + 500 = 1460 from the top.
    // With a size of 300 x 200 the target covers x 390 to 690 and y 1360 to 1560 of the reference
    // screen.
    ui::GetRectTransform(*target)->SetLayout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -500},
                                             {300, 200});
    target->AddComponent<ui::Image>();
    target->AddComponent<PointerSpy>()->log = &log;
  }

  // A point of the reference screen (top-left origin) in window coordinates.
  static Vec2 InWindow(Vec2 reference, Vec2 windowSize) {
    // Scales each axis by itself. For a 360 x 640 window, (540, 1460) becomes (180, 486.7),
    // whatever the size of the drawable.
    return {reference.x * windowSize.x / 1080, reference.y * windowSize.y / 1920};
  }
  static WindowEvent At(Kind kind, Vec2 position, int pointer = WindowEvent::kMousePointer) {
    return WindowEvent::Pointer(kind, position, pointer);
  }

  // The log and the display are declared before the scene and so are destroyed after it, as the
  // spy and the scene hold pointers to them.
  Log log;
  ui::Display display;
  Scene scene;
  ui::UiEventSystem* events = nullptr;
};

// The drawable has one or two pixels per window unit, so an input that passed window coordinates
// on unscaled would miss the target in the last two cases.
TEST_F(WindowPointerInputTest, ClicksHitWhatIsUnderThemAtAnyWindowAndDrawableSize) {
  struct Case {
    Vec2 window, drawable;
  } cases[] = {{{540, 960}, {540, 960}}, {{540, 960}, {1080, 1920}}, {{360, 640}, {720, 1280}}};
  for (const Case& c : cases) {
    WindowPointerInput input(*events, c.window, c.drawable);
    EXPECT_EQ(events->screenSize(), c.drawable);
    EXPECT_EQ(display.size(), c.drawable) << "cameras and canvases read the display";
    // The second point is 60 units above the target's top edge at 1360, the third 10 units right
    // of its edge at 690.
    for (Vec2 reference : {Vec2{540, 1460}, Vec2{540, 1300}, Vec2{700, 1460}}) {
      input.Handle(At(Kind::PointerDown, InWindow(reference, c.window)));
      input.Handle(At(Kind::PointerUp, InWindow(reference, c.window)));
    }
    // Only the first point is inside the target (the others are beyond its edges).
    EXPECT_EQ(log, (Log{"Down", "Up", "Click"})) << c.window.x << " x " << c.window.y;
    log.clear();
  }
}

TEST_F(WindowPointerInputTest, AResizeMovesThePointerMappingAndAMinimisedSizeIsIgnored) {
  WindowPointerInput input(*events, {540, 960}, {540, 960});
  input.Handle(WindowEvent::Resize({270, 480}, {540, 960}));
  // The 0 x 0 size must leave the previous sizes in force, or the click below would have no valid
  // mapping.
  input.Handle(WindowEvent::Resize({0, 0}, {0, 0}));
  EXPECT_EQ(events->screenSize(), (Vec2{540, 960}));
  // This is (135, 365) in the smaller window and (270, 730) in the drawable. Mapped with the sizes
  // given at construction it would stay at (135, 365) and miss.
  Vec2 p = InWindow({540, 1460}, {270, 480});
  input.Handle(At(Kind::PointerDown, p));
  input.Handle(At(Kind::PointerUp, p));
  EXPECT_EQ(log, (Log{"Down", "Up", "Click"}));
}

TEST_F(WindowPointerInputTest, MovingWhilePressedDragsAndReleasingEndsTheDragWithoutAClick) {
  WindowPointerInput input(*events, {540, 960}, {540, 960});
  Vec2 p = InWindow({540, 1460}, {540, 960});
  input.Handle(At(Kind::PointerMove, p));  // hovering sends nothing
  input.Handle(At(Kind::PointerDown, p));
  input.Handle(At(Kind::PointerMove, p + Vec2{0, 40}));
  // The release has a new position of its own, so a second Drag is expected before Up although
  // only one move was sent while pressed. At 60 window units down it is at 1580 of the reference,
  // just past the target's lower edge, and Up still goes to the pressed target.
  input.Handle(At(Kind::PointerUp, p + Vec2{0, 60}));
  EXPECT_EQ(log, (Log{"Down", "BeginDrag", "Drag", "Drag", "Up", "EndDrag"}));
}

TEST_F(WindowPointerInputTest, TheWindowGoingInactiveMidPressCancelsItWithoutAClick) {
  WindowPointerInput input(*events, {540, 960}, {540, 960});
  Vec2 p = InWindow({540, 1460}, {540, 960});
  input.Handle(At(Kind::PointerDown, p));
  // Cancelling sends the Up at once, so the target isn't left pressed, but no Click. The late
  // release then finds no press to end and adds nothing to the log.
  input.Handle(WindowEvent::Active(false));
  input.Handle(At(Kind::PointerUp, p));  // the release that arrives later
  EXPECT_EQ(log, (Log{"Down", "Up"}));
  EXPECT_FALSE(input.driver().pressed());
  // The event system itself must stay enabled after the cancel. The next press works without an
  // Active(true) event in between.
  EXPECT_TRUE(events->IsActiveAndEnabled());
  log.clear();
  input.Handle(At(Kind::PointerDown, p));
  input.Handle(At(Kind::PointerUp, p));
  EXPECT_EQ(log, (Log{"Down", "Up", "Click"}));
}

TEST_F(WindowPointerInputTest, EachFingerIsItsOwnPointerAndGoingInactiveEndsThemAll) {
  WindowPointerInput input(*events, {540, 960}, {540, 960});
  Vec2 p = InWindow({540, 1460}, {540, 960});
  input.Handle(At(Kind::PointerDown, p, 1));
  // While finger 1 is held, finger 2 goes to the extra pointer callbacks, and it can lift and
  // press again without disturbing the first press.
  input.Handle(At(Kind::PointerDown, p, 2));
  input.Handle(At(Kind::PointerUp, p, 2));
  input.Handle(At(Kind::PointerDown, p, 2));
  EXPECT_EQ(events->pointersDown(), 2);
  // Both held fingers end here, giving the last Up and ExtraUp of the log, and neither gives a
  // Click. The later release of finger 1 must not add a second Up.
  input.Handle(WindowEvent::Active(false));
  EXPECT_EQ(events->pointersDown(), 0);
  EXPECT_EQ(input.driver().fingersDown(), 0);
  input.Handle(At(Kind::PointerUp, p, 1));  // heard after the window came back
  EXPECT_EQ(log, (Log{"Down", "ExtraDown", "ExtraUp", "ExtraDown", "Up", "ExtraUp"}));
}

TEST_F(WindowPointerInputTest, APressOfAFingerHeldEndsItsLostReleaseFirst) {
  WindowPointerInput input(*events, {540, 960}, {540, 960});
  Vec2 p = InWindow({540, 1460}, {540, 960});
  input.Handle(At(Kind::PointerDown, p, 1));
  // Its release came while the app was paused and was not passed on.
  input.Handle(At(Kind::PointerDown, p, 1));
  input.Handle(At(Kind::PointerUp, p, 1));
  EXPECT_EQ(log, (Log{"Down", "Up", "Click", "Down", "Up", "Click"}));
  EXPECT_EQ(events->pointersDown(), 0);
}

}  // namespace
}  // namespace engine
