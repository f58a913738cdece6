/*
 * Checks helpers that change the anchors, pivot, size and position of a rectangle inside its
 * parent. Each test starts from the same 400 x 200 parent and 100 x 50 child, applies one helper
 * and compares the stored layout values, or the world corners where the rectangle must stay where
 * it was. The expected numbers follow from these two sizes and the centred pivots, so changing the
 * fixture's sizes means working them out again.
 */
#include "framework/ui/layout_rect_extensions.h"

#include <gtest/gtest.h>

#include "tests/framework/ui/ui_fixture.h"

namespace MIRN::Systems::Utility {
namespace {

using engine::Vec2;
using engine::Vec3;
using engine::ui::RectTransform;

// Compares x and y only, with a tolerance, since re-anchoring divides by the parent's size and
// multiplies back.
void ExpectSameCorners(const std::array<Vec3, 4>& a, const std::array<Vec3, 4>& b) {
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(a[i].x, b[i].x, 1e-3f) << "corner " << i;
    EXPECT_NEAR(a[i].y, b[i].y, 1e-3f) << "corner " << i;
  }
}

class LayoutRects : public UI::testing::UiFixture {
 protected:
  // A 400 x 200 parent with a 100 x 50 child, both centred with centred pivots.
  LayoutRects() {
    parent = MakeRect("Parent", nullptr, {400, 200});
    child = MakeRect("Child", parent, {100, 50});
  }
  // The entity is created with RectTransform as its transform type, which is what makes the
  // static_cast valid. A null parent makes a root.
  RectTransform* MakeRect(const char* name, RectTransform* under, Vec2 size) {
    auto* type = engine::TypeRegistry::Global().Find<RectTransform>();
    auto* e = engine.scene().CreateEntity(name, under, type);
    auto* r = static_cast<RectTransform*>(&e->transform());
    r->SetSizeDelta(size);
    return r;
  }
  RectTransform* parent;
  RectTransform* child;
};

TEST_F(LayoutRects, AnchorPresetsSetAnchorsAfterThePositionAndIgnoreUnknownValues) {
  struct Case {
    int preset;
    Vec2 min, max;
  } cases[] = {
      {0, {0, 1}, {0, 1}},
      {4, {0.5f, 0.5f}, {0.5f, 0.5f}},
      {7, {0.5f, 0}, {0.5f, 0}},
      {8, {1, 0}, {1, 0}},
      {9, {0, 0}, {1, 0}},
      {12, {0.5f, 0}, {0.5f, 1}},
      {14, {0, 0.5f}, {1, 0.5f}},
      {16, {0, 0}, {1, 1}},
      {17, {0.5f, 0.5f}, {0.5f, 0.5f}},  // unknown: anchors untouched
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.preset);
    // Restores the centred layout before each case. The unknown preset can then be recognised by
    // anchors that still read 0.5, while its position is written all the same.
    child->SetLayout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 50});
    LayoutRectExtensions::SetAnchor(*child, static_cast<AnchorPresets>(c.preset), 10, -20);
    EXPECT_EQ(child->anchorMin(), c.min);
    EXPECT_EQ(child->anchorMax(), c.max);
    EXPECT_EQ(child->anchoredPosition(), (Vec2{10, -20}));
  }
}

TEST_F(LayoutRects, PivotPresetsAndAnUnknownValueThatChangesNothing) {
  LayoutRectExtensions::SetPivot(*child, PivotPresets::BottomRight);
  EXPECT_EQ(child->pivot(), (Vec2{1, 0}));
  // The value 9 matches no preset, so the pivot from the call before must remain.
  LayoutRectExtensions::SetPivot(*child, static_cast<PivotPresets>(9));
  EXPECT_EQ(child->pivot(), (Vec2{1, 0}));
}

TEST_F(LayoutRects, SetSizeGrowsAroundThePivot) {
  Vec2 min = child->offsetMin(), max = child->offsetMax();
  // The width grows by 100, and the centred pivot splits that into 50 on each side.
  LayoutRectExtensions2::SetSize(*child, {200, 50});
  EXPECT_EQ(child->offsetMin(), (Vec2{min.x - 50, min.y}));
  EXPECT_EQ(child->offsetMax(), (Vec2{max.x + 50, max.y}));
  child->SetPivot({0, 1});
  // Read again after the pivot changed, because the offsets depend on it. The height then goes
  // from 50 to 80, and all 30 units are taken from the bottom edge.
  float top = child->offsetMax().y, bottom = child->offsetMin().y;
  LayoutRectExtensions2::SetHeight(*child, 80);  // a pivot at the top keeps the top edge
  EXPECT_EQ(LayoutRectExtensions2::GetSize(*child), (Vec2{200, 80}));
  EXPECT_EQ(child->offsetMax().y, top);
  EXPECT_EQ(child->offsetMin().y, bottom - 30);
}

TEST_F(LayoutRects, CornerPlacementPutsTheNamedCornerOnThePoint) {
  // A depth other than zero shows that placing a corner keeps z.
  child->SetLocalPosition({0, 0, 7});
  struct Case {
    void (*place)(RectTransform&, Vec2);
    Vec3 expected;
  } cases[] = {
      {&LayoutRectExtensions2::SetBottomLeftPosition, {50, 25, 7}},
      {&LayoutRectExtensions2::SetTopLeftPosition, {50, -25, 7}},
      {&LayoutRectExtensions2::SetBottomRightPosition, {-50, 25, 7}},
      {&LayoutRectExtensions2::SetRightTopPosition, {-50, -25, 7}},
  };
  for (auto& c : cases) {
    // The target is the parent's pivot point. With the bottom left corner there, the child's
    // centred pivot lies half its size away, at 50 and 25; the other corners only change the
    // signs.
    c.place(*child, {0, 0});
    EXPECT_EQ(child->localPosition(), c.expected);
  }
}

TEST_F(LayoutRects, AnchorToCornersKeepsTheRectangleAndZeroesTheOffsets) {
  child->SetAnchoredPosition({40, 10});
  auto before = child->GetWorldCorners();
  // The anchors move onto the rectangle's own corners. The left edge is 40 - 50 = -10 from the
  // parent's centre, so anchorMin.x becomes 0.5 - 10 / 400 = 0.475; likewise y becomes 0.5 - 15 /
  // 200 = 0.425.
  LayoutRectExtensions2::AnchorToCorners(child);
  EXPECT_EQ(child->offsetMin(), (Vec2{0, 0}));
  EXPECT_EQ(child->offsetMax(), (Vec2{0, 0}));
  EXPECT_NEAR(child->anchorMin().x, 0.5f + (40.f - 50) / 400, 1e-6f);
  EXPECT_NEAR(child->anchorMin().y, 0.5f + (10.f - 25) / 200, 1e-6f);
  ExpectSameCorners(child->GetWorldCorners(), before);
  // Without a parent nothing changes; without a rectangle it is an argument error.
  Vec2 anchors = parent->anchorMin();
  LayoutRectExtensions2::AnchorToCorners(parent);
  EXPECT_EQ(parent->anchorMin(), anchors);
  EXPECT_THROW(LayoutRectExtensions2::AnchorToCorners(nullptr), std::invalid_argument);
}

TEST_F(LayoutRects, AnchorInPivotMovesBothAnchorsToThePivotAndKeepsThePlace) {
  // Stretched anchors with a size delta of -300 x -150 again give a 100 x 50 child. Its pivot lies
  // at (20, -10) from the parent's centre, so both anchors end up at (0.55, 0.45).
  child->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {20, -10}, {-300, -150});
  auto before = child->GetWorldCorners();
  LayoutRectExtensions2::AnchorInPivot(*child);
  EXPECT_EQ(child->anchorMin(), child->anchorMax());
  EXPECT_EQ(child->anchorMin(), (Vec2{0.5f + 20.f / 400, 0.5f - 10.f / 200}));
  ExpectSameCorners(child->GetWorldCorners(), before);
}

}  // namespace
}  // namespace MIRN::Systems::Utility
