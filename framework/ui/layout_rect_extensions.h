// Stateless helpers for layout rectangles: anchor and pivot presets
// (LayoutRectExtensions), and sizing and corner placement (LayoutRectExtensions2).
// Sizes and corners are those of the rectangle at the moment of the call;
// positions are in the parent's local space. AnchorToCorners throws
// std::invalid_argument naming "transform" when given no rectangle.
#pragma once

#include <cstdint>

#include "platform/core/math.h"
#include "platform/ui/rect_transform.h"

namespace MIRN::Systems::Utility {

enum class AnchorPresets : int32_t {
  TopLeft = 0,
  TopCenter = 1,
  TopRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  BottomLeft = 6,
  BottonCenter = 7,
  BottomRight = 8,
  BottomStretch = 9,  // stretched along the bottom edge, as HorStretchBottom
  VertStretchLeft = 10,
  VertStretchRight = 11,
  VertStretchCenter = 12,
  HorStretchTop = 13,
  HorStretchMiddle = 14,
  HorStretchBottom = 15,
  StretchAll = 16,
};

enum class PivotPresets : int32_t {
  TopLeft = 0,
  TopCenter = 1,
  TopRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  BottomLeft = 6,
  BottomCenter = 7,
  BottomRight = 8,
};

namespace LayoutRectExtensions {
// Anchored position (offsetX, offsetY), then the preset's anchors; a value
// outside the presets changes only the anchored position.
void SetAnchor(engine::ui::RectTransform& r, AnchorPresets allign, int offsetX = 0,
               int offsetY = 0);
// The preset's pivot; a value outside the presets changes nothing.
void SetPivot(engine::ui::RectTransform& r, PivotPresets preset);
}  // namespace LayoutRectExtensions

namespace LayoutRectExtensions2 {
float GetWidth(const engine::ui::RectTransform& r);
float GetHeight(const engine::ui::RectTransform& r);
engine::Vec2 GetSize(const engine::ui::RectTransform& r);
// Resizes around the pivot (the offsets move by the pivot's share of the change).
void SetSize(engine::ui::RectTransform& r, engine::Vec2 newSize);
void SetWidth(engine::ui::RectTransform& r, float newSize);
void SetHeight(engine::ui::RectTransform& r, float newSize);
// Pivot, anchor min and anchor max all become `aVec`.
void SetPivotAndAnchors(engine::ui::RectTransform& r, engine::Vec2 aVec);
// Moves the anchors onto the rectangle's corners without moving it (offsets
// become zero). Nothing happens without a parent rectangle of non-zero size.
void AnchorToCorners(engine::ui::RectTransform* r);
// Both anchors become the point of the parent's rectangle where the pivot
// lies; the rectangle keeps its place and size.
void AnchorInPivot(engine::ui::RectTransform& r);
// Places a corner of the rectangle on `newPos`; z is kept.
void SetBottomLeftPosition(engine::ui::RectTransform& r, engine::Vec2 newPos);
void SetTopLeftPosition(engine::ui::RectTransform& r, engine::Vec2 newPos);
void SetBottomRightPosition(engine::ui::RectTransform& r, engine::Vec2 newPos);
void SetRightTopPosition(engine::ui::RectTransform& r, engine::Vec2 newPos);
}  // namespace LayoutRectExtensions2

}  // namespace MIRN::Systems::Utility
