// RectTransform: the layout-rectangle form of Transform, used by UI entities.
//
// anchorMin / anchorMax (fractions of the parent's rect) give the anchor area,
// sizeDelta is added to its size, and anchoredPosition places the pivot (a
// fraction of the own size) relative to the anchor reference point, the point
// of the anchor area at the pivot's fractions; offsetMin / offsetMax are the
// corners relative to the anchor corners. rect() is in its own space (origin at
// the pivot); a parent without a RectTransform counts as an empty rect.
//
// It stays a transform: localPosition.xy = reference point + anchoredPosition.
// Writing the local position (a tween) updates anchoredPosition; changing the
// layout or the parent's rect moves the local position and relays out the
// children. A re-parent that keeps the local values keeps anchoredPosition, one
// that keeps the world position recomputes it. In content, offsets are applied
// last (with the final pivot) and win over sizeDelta and anchoredPosition; an
// authored localPosition's x and y count only when no layout field is given.
#pragma once

#include <array>
#include <optional>

#include "platform/core/reflection_fwd.h"
#include "platform/scene/transform.h"
#include "platform/ui/rect.h"

namespace engine::ui {

// An offset written in content, kept until the layout is next brought up to
// date so that it is applied with the final pivot whatever the field order.
struct PendingOffset {
  std::optional<Vec2> value;
};

class RectTransform : public Transform {
 public:
  static void Describe(TypeBuilder<RectTransform>& t);

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 anchoredPosition() const;
  Vec2 sizeDelta() const;
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;

  // Each setter keeps the other stored values (anchoredPosition, sizeDelta):
  // a new pivot or anchor moves the rectangle. The offset setters keep the
  // opposite corner in place.
  void SetAnchorMin(Vec2 value);
  void SetAnchorMax(Vec2 value);
  void SetPivot(Vec2 value);
  void SetAnchoredPosition(Vec2 value);
  void SetSizeDelta(Vec2 value);
  void SetOffsetMin(Vec2 value);
  void SetOffsetMax(Vec2 value);
  // All five stored values at once, with one relayout of the subtree.
  void SetLayout(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta);

  // The rectangle in this transform's own space: (-pivot * size, size).
  Rect rect() const;
  // The anchor reference point in the parent's space (see the header comment).
  Vec2 AnchorReferencePoint() const;
  // The rect's corners: bottom-left, top-left, top-right, bottom-right, in
  // local space, or through the transform chain into world space (for a root
  // canvas without a parent, world space is screen pixels).
  std::array<Vec3, 4> GetLocalCorners() const;
  std::array<Vec3, 4> GetWorldCorners() const;

  // The parent's RectTransform, or null.
  RectTransform* parentRect() const;
  // Brings the local position and the stored values up to date after writes
  // that bypassed the setters (content loading, template copies). Every getter
  // does this itself; call it before reading localPosition() of such an entity.
  void UpdateLayout() const { const_cast<RectTransform*>(this)->Sync(); }

  void OnCreated() override { Sync(); }
  void OnPlacementChanged() override { Sync(); }

 private:
  struct Stored {
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    friend bool operator==(const Stored&, const Stored&) = default;
  };

  Stored stored() const { return {anchorMin_, anchorMax_, pivot_, anchoredPosition_, sizeDelta_}; }
  void Sync();
  void ParentRectChanged();
  void RelayoutChildren();
  void PlaceAtAnchoredPosition();
  void ApplyOffsetMin(Vec2 value);
  void ApplyOffsetMax(Vec2 value);
  Rect RectOf(Vec2 parentSize) const;
  Rect ParentRect() const;
  bool StretchesWithParent() const {
    return anchorMin_.x != anchorMax_.x || anchorMin_.y != anchorMax_.y;
  }
  template <class F>
  void Change(F&& write);

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchoredPosition_;
  Vec2 sizeDelta_{100, 100};
  PendingOffset pendingOffsetMin_;
  PendingOffset pendingOffsetMax_;

  // What the local position was last derived from: the stored values, the
  // parent, the reference point and the resulting local x and y. A difference
  // tells Sync what was written behind its back.
  Stored synced_ = stored();
  ObjectHandle syncedParent_;
  Vec2 syncedReference_;
  Vec2 syncedLocal_;
  bool syncing_ = false;
};

// The entity's RectTransform, or null when it has a plain Transform.
RectTransform* GetRectTransform(const Entity& entity);

}  // namespace engine::ui
