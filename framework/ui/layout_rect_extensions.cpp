/*
 * Computes anchors, pivots, offsets and positions for layout rectangles. The preset functions look
 * their values up in tables indexed by the enum; the others derive them from the current
 * rectangle, pivot and parent area. SetWidth and SetHeight go through SetSize, and the four corner
 * functions go through PlaceLocal.
 */
#include "framework/ui/layout_rect_extensions.h"

#include <stdexcept>

namespace MIRN::Systems::Utility {

using engine::Vec2;
using engine::Vec3;
using engine::ui::RectTransform;

namespace LayoutRectExtensions {

void SetAnchor(RectTransform& r, AnchorPresets allign, int offsetX, int offsetY) {
  r.SetAnchoredPosition({static_cast<float>(offsetX), static_cast<float>(offsetY)});
  struct Anchors {
    Vec2 min, max;
  };
  // The rows must stay in the order of AnchorPresets, since the enum value is the index. Rows 0 to
  // 8 have equal min and max, a single point; the later ones stretch along one or both axes.
  // HorStretchTop, 13, gives min (0, 1) and max (1, 1), the whole top edge, with y = 1 at the top.
  static constexpr Anchors kPresets[] = {
      {{0, 1}, {0, 1}},
      {{0.5f, 1}, {0.5f, 1}},
      {{1, 1}, {1, 1}},
      {{0, 0.5f}, {0, 0.5f}},
      {{0.5f, 0.5f}, {0.5f, 0.5f}},
      {{1, 0.5f}, {1, 0.5f}},
      {{0, 0}, {0, 0}},
      {{0.5f, 0}, {0.5f, 0}},
      {{1, 0}, {1, 0}},
      {{0, 0}, {1, 0}},
      {{0, 0}, {0, 1}},
      {{1, 0}, {1, 1}},
      {{0.5f, 0}, {0.5f, 1}},
      {{0, 1}, {1, 1}},
      {{0, 0.5f}, {1, 0.5f}},
      {{0, 0}, {1, 0}},
      {{0, 0}, {1, 1}},
  };
  auto index = static_cast<int32_t>(allign);
  if (index < 0 || index >= static_cast<int32_t>(std::size(kPresets))) return;
  r.SetAnchorMin(kPresets[index].min);
  r.SetAnchorMax(kPresets[index].max);
}

void SetPivot(RectTransform& r, PivotPresets preset) {
  // Indexed by PivotPresets in the same way, so the order of the entries matters.
  static constexpr Vec2 kPivots[] = {{0, 1},    {0.5f, 1}, {1, 1},    {0, 0.5f}, {0.5f, 0.5f},
                                     {1, 0.5f}, {0, 0},    {0.5f, 0}, {1, 0}};
  auto index = static_cast<int32_t>(preset);
  if (index < 0 || index >= static_cast<int32_t>(std::size(kPivots))) return;
  r.SetPivot(kPivots[index]);
}

}  // namespace LayoutRectExtensions

namespace LayoutRectExtensions2 {

float GetWidth(const RectTransform& r) {
  return r.rect().width;
}
float GetHeight(const RectTransform& r) {
  return r.rect().height;
}
Vec2 GetSize(const RectTransform& r) {
  return r.rect().size();
}

// The two offsets share the change in proportion to the pivot. Growing the width from 100 to 160
// with pivot.x 0.25 moves the left offset by -15 and the right one by +45: together 60, with the
// pivot point staying where it was.
void SetSize(RectTransform& r, Vec2 newSize) {
  Vec2 old = GetSize(r);
  Vec2 d{newSize.x - old.x, newSize.y - old.y};
  Vec2 pivot = r.pivot();
  Vec2 min = r.offsetMin();
  r.SetOffsetMin({min.x - d.x * pivot.x, min.y - d.y * pivot.y});
  Vec2 max = r.offsetMax();
  r.SetOffsetMax({max.x + d.x * (1 - pivot.x), max.y + d.y * (1 - pivot.y)});
}

void SetWidth(RectTransform& r, float newSize) {
  // Passing the current height back makes the vertical change zero, so only the horizontal offsets
  // move.
  SetSize(r, {newSize, GetSize(r).y});
}
void SetHeight(RectTransform& r, float newSize) {
  SetSize(r, {GetSize(r).x, newSize});
}

void SetPivotAndAnchors(RectTransform& r, Vec2 aVec) {
  r.SetPivot(aVec);
  r.SetAnchorMin(aVec);
  r.SetAnchorMax(aVec);
}

void AnchorToCorners(RectTransform* r) {
  if (!r) throw std::invalid_argument("transform");
  if (!r->parent()) return;
  RectTransform* parent = r->parentRect();
  if (!parent) return;
  Vec2 size = parent->rect().size();
  // Both sides are divisors below.
  if (size.x == 0 || size.y == 0) return;
  // All four values are read before the first write, so no setter can affect the input of a later
  // step.
  Vec2 offsetMin = r->offsetMin(), offsetMax = r->offsetMax();
  Vec2 anchorMin = r->anchorMin(), anchorMax = r->anchorMax();
  // An offset becomes a fraction of the parent's size: with a parent 200 wide, an anchor at 0.5
  // and an offset of -50 become an anchor at 0.25.
  r->SetAnchorMin({anchorMin.x + offsetMin.x / size.x, anchorMin.y + offsetMin.y / size.y});
  r->SetAnchorMax({anchorMax.x + offsetMax.x / size.x, anchorMax.y + offsetMax.y / size.y});
  r->SetOffsetMax({0, 0});
  r->SetOffsetMin({0, 0});
}

void AnchorInPivot(RectTransform& r) {
  RectTransform* parent = r.parentRect();
  if (!parent) return;
  engine::ui::Rect area = parent->rect();
  if (area.width == 0 || area.height == 0) return;
  Vec3 local = r.localPosition();
  // Subtracting the area's origin measures from the parent's lower left corner. With area.x -100,
  // width 200 and local.x 50, the anchor is 150 / 200 = 0.75.
  Vec2 point{(local.x - area.x) / area.width, (local.y - area.y) / area.height};
  r.SetLayout(point, point, r.pivot(), {0, 0}, GetSize(r));
}

namespace {
void PlaceLocal(RectTransform& r, float x, float y) {
  r.SetLocalPosition({x, y, r.localPosition().z});
}
}  // namespace

// The local position is that of the pivot, so the corner's distance from the pivot is added to the
// target. For a 100 by 40 rectangle with a centred pivot, a corner at (10, 10) puts the pivot at
// (60, 30).
void SetBottomLeftPosition(RectTransform& r, Vec2 p) {
  Vec2 pivot = r.pivot(), size = GetSize(r);
  PlaceLocal(r, p.x + pivot.x * size.x, p.y + pivot.y * size.y);
}

void SetTopLeftPosition(RectTransform& r, Vec2 p) {
  Vec2 pivot = r.pivot(), size = GetSize(r);
  // The top edge lies (1 - pivot.y) of the height above the pivot, hence the subtraction: with
  // pivot.y 0.25, height 40 and p.y 100, the pivot goes to 70.
  PlaceLocal(r, p.x + pivot.x * size.x, p.y - (1 - pivot.y) * size.y);
}

void SetBottomRightPosition(RectTransform& r, Vec2 p) {
  Vec2 pivot = r.pivot(), size = GetSize(r);
  PlaceLocal(r, p.x - (1 - pivot.x) * size.x, p.y + pivot.y * size.y);
}

void SetRightTopPosition(RectTransform& r, Vec2 p) {
  Vec2 pivot = r.pivot(), size = GetSize(r);
  PlaceLocal(r, p.x - (1 - pivot.x) * size.x, p.y - (1 - pivot.y) * size.y);
}

}  // namespace LayoutRectExtensions2

}  // namespace MIRN::Systems::Utility
