/*
 * Keeps two descriptions of a UI rectangle in step: the anchored layout values and the transform's
 * local position. Setters, getters and placement callbacks all lead to Sync, which compares the
 * current state with a snapshot of the last placement to find out which side was written. It then
 * derives the other side, and PlaceAtAnchoredPosition takes a new snapshot. Changes travel down
 * through RelayoutChildren and ParentRectChanged, while Sync goes up first, so a parent is up to
 * date before its child is measured against it.
 */
#include "platform/ui/rect_transform.h"
#include "platform/core/reflection.h"

#include "platform/scene/entity.h"

// How a pending offset is read and written (only RectTransform describes one).
namespace engine {

template <>
struct FieldTraits<ui::PendingOffset> : DefaultCopy<ui::PendingOffset> {
  static std::string Describe() { return FieldTraits<Vec2>::Describe() + " or null"; }
  static Json Schema() {
    return {{"title", "Vec2 or null"},
            {"anyOf", Json::array({FieldTraits<Vec2>::Schema(), {{"type", "null"}}})}};
  }
  static void Read(ui::PendingOffset& v, const Json& j, ReadContext& ctx) {
    // Null stands for no pending offset, which is also what Write emits for an empty one.
    if (j.is_null()) {
      v.value.reset();
      return;
    }
    Vec2 offset;
    FieldTraits<Vec2>::Read(offset, j, ctx);
    v.value = offset;
  }
  static void Write(const ui::PendingOffset& v, JsonWriter& w) {
    if (v.value)
      FieldTraits<Vec2>::Write(*v.value, w);
    else
      w.Null();
  }
};

}  // namespace engine

namespace engine::ui {

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
  // Stored as written; Sync turns them into the local position the first time
  // the layout is used (see the header on the order of authored fields).
  t.Field("anchorMin", &RectTransform::anchorMin_,
          "Lower-left anchor as a fraction of the parent's rectangle");
  t.Field("anchorMax", &RectTransform::anchorMax_,
          "Upper-right anchor as a fraction of the parent's rectangle");
  t.Field("pivot", &RectTransform::pivot_,
          "Point of the rectangle, as a fraction of its size, that it is placed and turned by");
  t.Field("anchoredPosition", &RectTransform::anchoredPosition_,
          "Position of the pivot relative to the anchors, in reference pixels, y up");
  t.Field("sizeDelta", &RectTransform::sizeDelta_,
          "Size added to the anchors' span, in reference pixels");
  // These two name the pending slots, which Sync empties. Once the layout has been brought up to
  // date they are written as null, and their effect is found in anchoredPosition and sizeDelta.
  t.Field("offsetMin", &RectTransform::pendingOffsetMin_,
          "Lower-left corner relative to anchorMin (sets position and size)");
  t.Field("offsetMax", &RectTransform::pendingOffsetMax_,
          "Upper-right corner relative to anchorMax (sets position and size)");
}

RectTransform* GetRectTransform(const Entity& entity) {
  return dynamic_cast<RectTransform*>(&entity.transform());
}

RectTransform* RectTransform::parentRect() const {
  return parent() ? dynamic_cast<RectTransform*>(parent()) : nullptr;
}

Vec2 RectTransform::anchoredPosition() const {
  UpdateLayout();
  return anchoredPosition_;
}

Vec2 RectTransform::sizeDelta() const {
  UpdateLayout();
  return sizeDelta_;
}

Vec2 RectTransform::offsetMin() const {
  UpdateLayout();
  // With position 10, size 100 and pivot 0.5 the lower corner is at 10 - 50 = -40, and offsetMax
  // gives 10 + 50 = 60.
  return anchoredPosition_ - Vec2::Scale(sizeDelta_, pivot_);
}

Vec2 RectTransform::offsetMax() const {
  UpdateLayout();
  return anchoredPosition_ + Vec2::Scale(sizeDelta_, Vec2{1, 1} - pivot_);
}

template <class F>
void RectTransform::Change(F&& write) {
  Sync();  // earlier moves are measured against the layout they were made in
  write();
  // Sees the stored values differ from the snapshot, then places the rect and relays out the
  // children. Writing a value equal to the old one stops at the early return.
  Sync();
}

void RectTransform::SetAnchorMin(Vec2 value) {
  Change([&] { anchorMin_ = value; });
}
void RectTransform::SetAnchorMax(Vec2 value) {
  Change([&] { anchorMax_ = value; });
}
void RectTransform::SetPivot(Vec2 value) {
  Change([&] { pivot_ = value; });
}
void RectTransform::SetAnchoredPosition(Vec2 value) {
  Change([&] { anchoredPosition_ = value; });
}
void RectTransform::SetSizeDelta(Vec2 value) {
  Change([&] { sizeDelta_ = value; });
}
void RectTransform::SetOffsetMin(Vec2 value) {
  Change([&] { ApplyOffsetMin(value); });
}
void RectTransform::SetOffsetMax(Vec2 value) {
  Change([&] { ApplyOffsetMax(value); });
}

void RectTransform::SetLayout(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                              Vec2 sizeDelta) {
  Change([&] {
    anchorMin_ = anchorMin;
    anchorMax_ = anchorMax;
    pivot_ = pivot;
    anchoredPosition_ = anchoredPosition;
    sizeDelta_ = sizeDelta;
  });
}

// Moves the lower corner and leaves the upper one. With position 0, size 100 and pivot 0.5 the
// corner is at -50; a value of -30 gives offset 20, size 80 and position 10, so the upper corner
// stays at 10 + 40 = 50.
void RectTransform::ApplyOffsetMin(Vec2 value) {
  Vec2 offset = value - (anchoredPosition_ - Vec2::Scale(sizeDelta_, pivot_));
  sizeDelta_ -= offset;
  anchoredPosition_ += Vec2::Scale(offset, Vec2{1, 1} - pivot_);
}

// The mirror case: from the same start, a value of 70 gives offset 20, size 120 and position 10,
// and the lower corner stays at 10 - 60 = -50.
void RectTransform::ApplyOffsetMax(Vec2 value) {
  Vec2 offset = value - (anchoredPosition_ + Vec2::Scale(sizeDelta_, Vec2{1, 1} - pivot_));
  sizeDelta_ += offset;
  anchoredPosition_ += Vec2::Scale(offset, pivot_);
}

// In a parent 800 wide, anchors 0 and 1 with sizeDelta -20 give a width of 780, and pivot 0.5 puts
// x at -390. A sizeDelta more negative than the span gives a negative size.
Rect RectTransform::RectOf(Vec2 parentSize) const {
  Vec2 size = Vec2::Scale(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Rect RectTransform::ParentRect() const {
  RectTransform* p = parentRect();
  return p ? p->rect() : Rect{};
}

Rect RectTransform::rect() const {
  UpdateLayout();
  return RectOf(ParentRect().size());
}

Vec2 RectTransform::AnchorReferencePoint() const {
  Rect parent = ParentRect();
  Vec2 fraction{Lerp(anchorMin_.x, anchorMax_.x, pivot_.x),
                Lerp(anchorMin_.y, anchorMax_.y, pivot_.y)};
  // The parent's minimum corner is added because its space has the origin at its pivot: for an 800
  // wide parent with pivot 0.5, fraction 0.5 lands on -400 + 400 = 0.
  return parent.min() + Vec2::Scale(parent.size(), fraction);
}

std::array<Vec3, 4> RectTransform::GetLocalCorners() const {
  Rect r = rect();
  return {Vec3{r.x, r.y, 0}, Vec3{r.x, r.y + r.height, 0}, Vec3{r.x + r.width, r.y + r.height, 0},
          Vec3{r.x + r.width, r.y, 0}};
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
  std::array<Vec3, 4> corners = GetLocalCorners();
  Mat4 toWorld = localToWorldMatrix();
  for (Vec3& c : corners) c = toWorld.TransformPoint(c);
  return corners;
}

void RectTransform::PlaceAtAnchoredPosition() {
  Vec2 reference = AnchorReferencePoint();
  Vec3 local = localPosition();
  local.x = reference.x + anchoredPosition_.x;
  local.y = reference.y + anchoredPosition_.y;
  // Callers have already set the flag, so it is restored, not cleared; clearing it here would
  // reopen Sync before the caller has finished.
  bool wasSyncing = syncing_;
  syncing_ = true;  // our own write is not a move
  SetLocalPosition(local);
  syncing_ = wasSyncing;
  // The snapshot must match what was just written, or the next Sync would take this placement for
  // an outside move.
  synced_ = stored();
  syncedParent_ = parent() ? parent()->handle() : ObjectHandle{};
  syncedReference_ = reference;
  syncedLocal_ = {local.x, local.y};
}

void RectTransform::Sync() {
  if (syncing_) return;
  // The parent first: its pending writes may move this rect's reference point,
  // and it tells its children (this one included) when they do.
  if (RectTransform* p = parentRect()) p->Sync();

  Vec2 local{localPosition().x, localPosition().y};
  ObjectHandle parentHandle = parent() ? parent()->handle() : ObjectHandle{};
  // Exact comparisons are enough, since the snapshot holds copies of the same floats and not
  // recomputed ones.
  bool layoutChanged = pendingOffsetMin_.value || pendingOffsetMax_.value || !(stored() == synced_);
  bool reparented = parentHandle != syncedParent_;
  bool moved = local != syncedLocal_;
  if (!layoutChanged && !reparented && !moved) return;

  syncing_ = true;
  // Both offsets can be pending: each step keeps the opposite corner, so applying the second does
  // not disturb the first.
  if (pendingOffsetMin_.value) ApplyOffsetMin(*pendingOffsetMin_.value);
  if (pendingOffsetMax_.value) ApplyOffsetMax(*pendingOffsetMax_.value);
  pendingOffsetMin_.value.reset();
  pendingOffsetMax_.value.reset();
  // When layout values changed as well, they win and the written local x and y are replaced below.
  // For a plain move, local x 30 with reference x 10 gives an anchoredPosition x of 20.
  if (moved && !layoutChanged) {
    // The local position was written (a tween, SetPosition, a re-parent that
    // kept the world position): anchoredPosition follows it. After a
    // re-parent the new parent's reference point applies.
    anchoredPosition_ = local - (reparented ? AnchorReferencePoint() : syncedReference_);
  }
  PlaceAtAnchoredPosition();
  syncing_ = false;
  // A plain move changes neither size nor pivot, so children keep their places in this space. The
  // snapshot is already stored, so children that call back into this Sync find nothing to do.
  if (layoutChanged || reparented) RelayoutChildren();
}

void RectTransform::ParentRectChanged() {
  Sync();  // own pending writes, measured against the old reference point
  // A Sync that just placed the rect has already used the new reference point, so it is not placed
  // twice.
  if (AnchorReferencePoint() != syncedReference_) {
    syncing_ = true;
    PlaceAtAnchoredPosition();
    syncing_ = false;
  }
  // A rect with point anchors keeps its size, so its children stay put.
  if (StretchesWithParent()) RelayoutChildren();
}

void RectTransform::RelayoutChildren() {
  for (Transform* child : children())
    if (auto* r = dynamic_cast<RectTransform*>(child)) r->ParentRectChanged();
}

}  // namespace engine::ui
