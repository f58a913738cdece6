/*
 * Checks how anchors, pivot, anchored position and size delta produce a rect, a local position and
 * corner offsets, and how these follow changes. A table covers the basic layouts against one
 * parent, and later tests change one input at a time: an offset, the pivot, the local position,
 * the parent's size or the parent itself. The stored values are anchored position and size delta;
 * the rest is worked out from them and the parent's rect.
 */
#include "platform/ui/rect_transform.h"

#include "tests/platform/ui/ui_fixture.h"

namespace engine::ui {
namespace {

class RectTransformTest : public UiTest {
 protected:
  // A 400 x 200 parent centred on its pivot: its rect is (-200, -100, 400, 200).
  Entity* Parent() {
    Entity* p = Ui("Parent");
    // The two anchors coincide, so the size delta is the size itself. With no parent and a zero
    // position, world coordinates equal coordinates relative to this entity's pivot.
    Rt(p).SetLayout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
    return p;
  }
};

// The first five vectors are inputs, the rest results. The rect is relative to the element's own
// pivot, the local position is the pivot relative to the parent's pivot, and the offsets run from
// the anchor corners to the rect's corners.
struct LayoutCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect rect;
  Vec2 localPosition, offsetMin, offsetMax;
};

TEST_F(RectTransformTest, LayoutTable) {
  const LayoutCase cases[] = {
      {"point anchors at the centre",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {10, 20},
       {100, 50},
       {-50, -25, 100, 50},
       {10, 20},
       {-40, -5},
       {60, 45}},
      {"point anchors bottom-left, pivot bottom-left",
       {0, 0},
       {0, 0},
       {0, 0},
       {10, 20},
       {100, 50},
       {0, 0, 100, 50},
       {-190, -80},
       {10, 20},
       {110, 70}},
      {"stretched with margins",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-20, -40},
       {-190, -80, 380, 160},
       {0, 0},
       {10, 20},
       {-10, -20}},
      {"stretched, pivot top-left",
       {0, 0},
       {1, 1},
       {0, 1},
       {5, -5},
       {0, 0},
       {0, -200, 400, 200},
       {-195, 95},
       {5, -5},
       {5, -5}},
      {"stretched along the top edge",
       {0, 1},
       {1, 1},
       {0.5f, 1},
       {0, -10},
       {-40, 60},
       {-180, -60, 360, 60},
       {0, 90},
       {20, -70},
       {-20, -10}},
  };
  Entity* parent = Parent();
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform& rt = Rt(Ui(c.name, parent));
    // For "stretched with margins" the size is 400 - 20 by 200 - 40, so 380 x 160. The lower
    // offset is the anchored position minus pivot times size delta: 0 - 0.5 x -20 = 10 and 0 - 0.5
    // x -40 = 20.
    rt.SetLayout(c.anchorMin, c.anchorMax, c.pivot, c.anchoredPosition, c.sizeDelta);
    EXPECT_EQ(rt.rect(), c.rect);
    EXPECT_TRUE(Near(XY(rt.localPosition()), c.localPosition));
    EXPECT_TRUE(Near(rt.offsetMin(), c.offsetMin));
    EXPECT_TRUE(Near(rt.offsetMax(), c.offsetMax));
  }
}

TEST_F(RectTransformTest, OffsetsRoundTripAndKeepTheOppositeCorner) {
  Entity* parent = Parent();
  RectTransform& rt = Rt(Ui("Child", parent));
  // An off-centre pivot makes the test stricter: moving one corner has to change both size delta
  // and anchored position. Offset (10, 20) gives size delta (-10, -20) and anchored position (7,
  // 6), which leaves the upper corner at 0.
  rt.SetLayout({0, 0}, {1, 1}, {0.3f, 0.7f}, {0, 0}, {0, 0});
  rt.SetOffsetMin({10, 20});
  EXPECT_TRUE(Near(rt.offsetMax(), {0, 0}));
  rt.SetOffsetMax({-30, -40});
  EXPECT_TRUE(Near(rt.offsetMin(), {10, 20}));
  EXPECT_TRUE(Near(rt.offsetMax(), {-30, -40}));
  EXPECT_TRUE(Near(rt.rect().size(), {360, 140}));
  // The corners sit 10 and 20 inside the parent's lower-left corner.
  std::array<Vec3, 4> corners = rt.GetWorldCorners();
  EXPECT_TRUE(Near(XY(corners[0]), {-190, -80}));
  EXPECT_TRUE(Near(XY(corners[2]), {170, 60}));
}

TEST_F(RectTransformTest, SettersKeepTheOtherStoredValues) {
  Entity* parent = Parent();
  RectTransform& rt = Rt(Ui("Child", parent));
  rt.SetLayout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50});
  rt.SetPivot({0, 0});  // the pivot stays where it is; the rect moves
  EXPECT_TRUE(Near(rt.anchoredPosition(), {10, 20}));
  EXPECT_EQ(rt.rect(), (Rect{0, 0, 100, 50}));
  // Between these two calls the anchors span half the parent, but the stored size delta is not
  // adjusted, so the size is 100 x 50 again once they meet.
  rt.SetAnchorMin({0, 0});
  rt.SetAnchorMax({0, 0});
  EXPECT_TRUE(Near(rt.sizeDelta(), {100, 50}));
  EXPECT_TRUE(Near(XY(rt.localPosition()), {-190, -80}));
}

TEST_F(RectTransformTest, MovingTheLocalPositionMovesTheAnchoredPosition) {
  // A screen's "Content" child, stretched over a 1080 x 1920 canvas, slid by
  // a tween that writes its local position frame after frame.
  Entity* canvas = MakeCanvas();
  Entity* screen = Ui("Screen", canvas);
  Rt(screen).SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Entity* content = Ui("Content", screen);
  RectTransform& rt = Rt(content);
  rt.SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // One unit more than the screen height, so the content starts fully below the visible area.
  float height = Rt(screen).rect().height + 1;
  EXPECT_EQ(height, 1921);
  for (int frame = 0; frame <= 4; ++frame) {
    // Runs from -1921 through -960.5 at frame 2 to 0 at frame 4. With anchors and pivot centred on
    // the parent, local and anchored position are the same numbers.
    Vec3 p{0, -height + height * frame / 4.0f, 0};
    content->transform().SetLocalPosition(p);
    EXPECT_TRUE(Near(rt.anchoredPosition(), XY(p)));
    EXPECT_EQ(rt.rect().size(), (Vec2{1080, 1920}));
  }
  // World space of a root canvas is screen pixels.
  content->transform().SetLocalPosition({0, -height, 0});
  // Corner 1 is the top-left one; it ends at y = -1, just under the screen.
  EXPECT_TRUE(Near(XY(rt.GetWorldCorners()[1]), {0, 1920 - height}));
}

TEST_F(RectTransformTest, ChildrenFollowTheirParentsRect) {
  Entity* parent = Parent();
  Entity* panel = Ui("Panel", parent);  // stretched: grows with the parent
  Rt(panel).SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
  Entity* title = Ui("Title", panel);  // pinned 10 below the panel's top edge
  Rt(title).SetLayout({0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -10}, {100, 30});
  // The panel is 180 high, so its top edge is at 90, and the title hangs 10 below it. After the
  // parent grows to 600 the edge is at 290 and the title at 280, with its anchored position
  // untouched.
  EXPECT_TRUE(Near(XY(title->transform().localPosition()), {0, 80}));
  Rt(parent).SetSizeDelta({400, 600});
  EXPECT_EQ(Rt(panel).rect(), (Rect{-190, -290, 380, 580}));
  EXPECT_TRUE(Near(XY(title->transform().localPosition()), {0, 280}));
  EXPECT_TRUE(Near(Rt(title).anchoredPosition(), {0, -10}));
}

TEST_F(RectTransformTest, ReparentingKeepsAnchoredOrWorldPosition) {
  Entity* canvas = MakeCanvas();
  Entity* left = Box("Left", canvas, {-200, 0}, {200, 400});
  Entity* right = Box("Right", canvas, {200, 0}, {300, 300});
  Entity* badge = Ui("Badge", left);
  RectTransform& rt = Rt(badge);
  rt.SetLayout({1, 1}, {1, 1}, {0.5f, 0.5f}, {-10, -10}, {20, 20});

  // Keeping the local values keeps the place relative to the anchors.
  badge->transform().SetParent(&right->transform(), false);
  EXPECT_TRUE(Near(rt.anchoredPosition(), {-10, -10}));
  // Right is 300 x 300, so its top-right corner is at (150, 150) from its centre, and -10 each way
  // gives (140, 140).
  EXPECT_TRUE(Near(XY(badge->transform().localPosition()), {140, 140}));

  // Keeping the world position recomputes the anchored position.
  Vec3 world = badge->transform().position();
  badge->transform().SetParent(&left->transform(), true);
  EXPECT_TRUE(Near(XY(badge->transform().position()), XY(world)));
  // The badge sits at (340, 140) on the canvas, which is (540, 140) from Left's centre. Left's
  // top-right corner is at (100, 200), and the difference is (440, -60).
  EXPECT_TRUE(Near(rt.anchoredPosition(), {440, -60}));
}

TEST_F(RectTransformTest, ARectUnderAPlainTransformHasAnEmptyParentRect) {
  Entity* plain = scene.CreateEntity("Plain");
  RectTransform& rt = Rt(Ui("Child", plain));
  rt.SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {3, 4}, {50, 60});
  // Stretched anchors add nothing when the parent rect is empty, so the size is just the size
  // delta and the local position equals the anchored one.
  EXPECT_EQ(rt.rect(), (Rect{-25, -30, 50, 60}));
  EXPECT_TRUE(Near(XY(rt.localPosition()), {3, 4}));
}

}  // namespace
}  // namespace engine::ui
