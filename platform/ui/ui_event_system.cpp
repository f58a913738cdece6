/*
 * Turns pointer input in screen pixels into handler calls on UI entities. A press hit-tests the
 * canvases and stores the pressed element with its drag and click targets; moves and the release
 * work from that stored state, so they still reach the pressed element when the pointer is
 * elsewhere. One pointer drives data_, while others held at the same time have their own records
 * in extras_. DispatchScope keeps dispatching_ set while handlers run, and the pointer calls
 * refuse input as long as it is set.
 */
#include "platform/ui/ui_event_system.h"

#include "platform/core/reflection.h"

#include <algorithm>
#include <cmath>

#include "platform/core/console.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/group_fader.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/rect_transform.h"

namespace engine::ui {
namespace {

Entity* ParentEntity(const Entity& e) {
  Transform* p = e.transform().parent();
  return p ? &p->entity() : nullptr;
}

bool Counts(const Component& c) {
  return c.IsActiveAndEnabled() && !c.IsDestroying();
}

// The nearest entity, from `from` upwards, with an enabled H.
template <class H>
Entity* HandlerEntity(Entity* from) {
  // A disabled handler does not end the search: the walk goes on to the parent, so an ancestor's
  // enabled handler can still take the event. Without any, the result is null, which Send accepts
  // as nobody to tell.
  for (Entity* e = from; e; e = ParentEntity(*e))
    for (auto& c : e->components())
      if (dynamic_cast<H*>(c.get()) && Counts(*c)) return e;
  return nullptr;
}

// Calls every enabled H on `target`, in component order, over a snapshot: a
// handler may add, remove or destroy components.
template <class H, class F>
void Send(Entity* target, F&& call) {
  if (!target) return;
  std::vector<Ref<Component>> handlers;
  for (auto& c : target->components())
    if (dynamic_cast<H*>(c.get())) handlers.emplace_back(c.get());
  // Counts is tested here and not while collecting, so a component that an earlier handler of this
  // same dispatch disabled or began destroying is skipped.
  for (auto& ref : handlers)
    if (Component* c = ref.get(); c && Counts(*c)) call(*dynamic_cast<H*>(c));
}

Mat4 LocalMatrix(const Transform& t) {
  return Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale());
}

float Cross(Vec2 a, Vec2 b) {
  return a.x * b.y - a.y * b.x;
}

// Whether p lies in the convex quad (either winding); a quad without area
// (an element scaled to zero) contains nothing.
bool QuadContains(const Vec2 (&q)[4], Vec2 p) {
  // The sum is twice the signed area, positive for counter-clockwise corners. For (0,0), (1,0),
  // (1,1), (0,1) the terms are 0 + 1 + 1 + 0 = 2.
  float area = 0;
  for (int i = 0; i < 4; ++i) area += Cross(q[i], q[(i + 1) % 4]);
  // Written as a negated comparison so that a NaN area is rejected too.
  if (!(std::fabs(area) > 1e-6f)) return false;
  // The sign makes the edge test below work for both windings, for instance when a negative scale
  // mirrors the element. A point exactly on an edge gives 0 and counts as inside.
  float sign = area > 0 ? 1.0f : -1.0f;
  for (int i = 0; i < 4; ++i)
    if (sign * Cross(q[(i + 1) % 4] - q[i], p - q[i]) < 0) return false;
  return true;
}

bool BlocksNothing(const Entity& e) {
  for (auto& c : e.components())
    if (auto* f = dynamic_cast<const GroupFader*>(c.get());
        f && f->enabled() && !f->IsDestroying() && !f->blocksRaycasts())
      return true;
  return false;
}

// Walks one canvas tree in reverse drawing order; returns true to stop.
bool Visit(const Transform& t, const Mat4& toCanvas, const Canvas& canvas, Vec2 point,
           bool topmostOnly, std::vector<RaycastResult>& out) {
  const Entity& e = t.entity();
  // activeSelf is enough because the walk comes down from the canvas, whose whole ancestry
  // CollectHits has checked. Returning here leaves out the entire subtree, not just this element.
  if (!e.activeSelf() || e.IsDestroying() || BlocksNothing(e)) return false;
  const auto* rt = dynamic_cast<const RectTransform*>(&t);
  // The layout is brought up to date before the matrix and the corners are read, so that both
  // belong to the same state.
  if (rt) rt->UpdateLayout();
  // The canvas's own transform is left out: toCanvas already stands for it, and the result must be
  // in the canvas space that ScreenToCanvas gives for the point.
  Mat4 m = &t == &canvas.transform() ? toCanvas : toCanvas * LocalMatrix(t);
  const auto& children = t.children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (Visit(**it, m, canvas, point, topmostOnly, out)) return true;
  // An entity with a plain transform has no rectangle to hit, but its children have been walked
  // above with its matrix applied.
  if (!rt) return false;
  for (auto& c : e.components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (!g || !g->raycastTarget() || !Counts(*g)) continue;
    std::array<Vec3, 4> corners = rt->GetLocalCorners();
    Vec2 quad[4];
    for (int i = 0; i < 4; ++i) {
      Vec3 p = m.TransformPoint(corners[i]);
      quad[i] = {p.x, p.y};
    }
    // All graphics of an entity share its one rectangle, so a miss for one is a miss for the rest.
    if (!QuadContains(quad, point)) return false;
    out.push_back({g, const_cast<Canvas*>(&canvas)});
    // Leaving after the first graphic that counts lists an entity at most once. In topmost mode
    // the true travels up through every caller and ends the walk.
    return topmostOnly;
  }
  return false;
}

}  // namespace

Entity* RaycastResult::entity() const {
  Graphic* g = graphic.get();
  return g ? &g->entity() : nullptr;
}

// Marks a dispatch in progress for its scope, also when a handler throws; a
// scope inside a running dispatch leaves it marked.
class UiEventSystem::DispatchScope {
 public:
  explicit DispatchScope(UiEventSystem& s) : s_(s), was_(s.dispatching_) { s_.dispatching_ = true; }
  ~DispatchScope() { s_.dispatching_ = was_; }

 private:
  UiEventSystem& s_;
  bool was_;
};

void UiEventSystem::Describe(TypeBuilder<UiEventSystem>& t) {
  t.Field("dragThreshold", &UiEventSystem::dragThreshold_,
          "Pixels the pointer must move before a press becomes a drag");
}

Vec2 UiEventSystem::screenSize() const {
  return Display::Of(scene()).size();
}

void UiEventSystem::SetScreenSize(Vec2 pixels) {
  if (Display* display = Display::In(scene())) display->SetSize(pixels);
  for (Canvas* c : scene().FindAll<Canvas>(true)) c->SetScreenSize(pixels);
}

void UiEventSystem::OnEnabled() {
  const Vec2 pixels = screenSize();
  for (Canvas* c : scene().FindAll<Canvas>(true)) c->SetScreenSize(pixels);
}

void UiEventSystem::OnDisabled() {
  if (down_ && dispatching_) {
    down_ = false;  // disabled by a handler: the running dispatch is the last
  } else if (down_) {
    DispatchScope scope(*this);
    Release(false);
  }
  // Their records are apart from the running dispatch's, so they can end now.
  EndExtras();
}

void UiEventSystem::CollectHits(Vec2 screenPoint, bool topmostOnly,
                                std::vector<RaycastResult>& out) const {
  std::vector<Canvas*> canvases;
  for (Canvas* c : scene().FindAll<Canvas>())
    if (c->IsRootCanvas() && c->rectTransform()) canvases.push_back(c);
  // The stable sort keeps canvases of equal sortingOrder in the order FindAll gave them; as the
  // loop below runs backwards, the last of them is tested first.
  std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder() < b->sortingOrder();
  });
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    const Canvas& canvas = **it;
    if (!canvas.entity().activeInHierarchy()) continue;
    Vec2 point = canvas.ScreenToCanvas(screenPoint);
    if (Visit(canvas.transform(), Mat4::Identity(), canvas, point, topmostOnly, out)) return;
  }
}

std::vector<RaycastResult> UiEventSystem::RaycastAll(Vec2 screenPoint) const {
  std::vector<RaycastResult> out;
  CollectHits(screenPoint, false, out);
  return out;
}

RaycastResult UiEventSystem::Raycast(Vec2 screenPoint) const {
  std::vector<RaycastResult> out;
  CollectHits(screenPoint, true, out);
  return out.empty() ? RaycastResult{} : out.front();
}

bool UiEventSystem::RefuseNested(const char* what) const {
  if (!dispatching_) return false;
  Console::Warning(std::string("UiEventSystem: ") + what +
                   " fed from inside a pointer handler is ignored; feed pointer input from the "
                   "frame's input phase");
  return true;
}

void UiEventSystem::PointerDown(Vec2 position, PointerButton button, int pointerId) {
  if (RefuseNested("a press")) return;
  // Shown before the enabled check, so the observer also sees input that a disabled system then
  // drops.
  if (observer_) observer_({PointerInput::Kind::Down, position, button, pointerId});
  if (!IsActiveAndEnabled() || FindExtra(pointerId) < extras_.size()) return;
  if (down_) {
    if (pointerId != data_.pointerId) ExtraDown(position, pointerId);
    return;
  }
  DispatchScope scope(*this);
  // Starts from a blank record, so no drag or click state of the previous press carries over.
  data_ = {};
  data_.pointerId = pointerId;
  data_.button = button;
  data_.position = data_.pressPosition = position;
  Entity* hit = Raycast(position).entity();
  data_.pointerPressRaycast = data_.pointerCurrentRaycast = hit;
  data_.eligibleForClick = true;
  // Set before any handler runs, so that OnDisabled, if a handler causes it, finds the press and
  // clears it.
  down_ = true;
  Entity* pressTarget = HandlerEntity<IPointerDownHandler>(hit);
  clickTarget_ = HandlerEntity<IPointerClickHandler>(hit);
  // Without a press handler the click target is recorded as the pressed entity, but OnPointerDown
  // below still goes to pressTarget alone.
  data_.pointerPress = pressTarget ? pressTarget : clickTarget_.get();
  data_.pointerDrag = HandlerEntity<IDragHandler>(hit);
  Send<IPointerDownHandler>(pressTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(data_); });
}

void UiEventSystem::PointerMove(Vec2 position, int pointerId) {
  if (RefuseNested("a movement")) return;
  if (observer_) observer_({PointerInput::Kind::Move, position, PointerButton::Left, pointerId});
  if (!IsActiveAndEnabled()) return;
  if (size_t i = FindExtra(pointerId); i < extras_.size()) {
    extras_[i].delta = position - extras_[i].position;
    extras_[i].position = position;
    return;
  }
  if (down_ && pointerId != data_.pointerId) return;  // a pointer that is not held
  if (!down_) data_.pointerId = pointerId;            // hovering
  DispatchScope scope(*this);
  Move(position);
}

void UiEventSystem::Move(Vec2 position) {
  data_.delta = position - data_.position;
  data_.position = position;
  // While hovering, only position and delta are kept up to date; no hit test is made and nothing
  // is sent.
  if (!down_ || (data_.delta.x == 0 && data_.delta.y == 0)) return;
  data_.pointerCurrentRaycast = Raycast(position).entity();
  if (!data_.pointerDrag) return;
  // The distance is taken from the press point, not from the last move. With a threshold of 10,
  // two moves of 6 pixels in the same direction start the drag on the second, at 12.
  if (!data_.dragging &&
      (!data_.useDragThreshold || (position - data_.pressPosition).Length() >= dragThreshold_)) {
    data_.dragging = true;
    // Lost for the rest of this press: bringing the pointer back to where it started does not make
    // it a click again.
    data_.eligibleForClick = false;
    Send<IBeginDragHandler>(data_.pointerDrag.get(),
                            [&](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
  }
  // down_ is tested again because OnBeginDrag may have disabled the system, which clears it. The
  // move that starts a drag also sends its first OnDrag.
  if (data_.dragging && down_)
    Send<IDragHandler>(data_.pointerDrag.get(), [&](IDragHandler& h) { h.OnDrag(data_); });
}

bool UiEventSystem::PressBack() {
  BackPress press;
  onBack.Fire(press);
  return press.handled;
}

void UiEventSystem::PointerUp(Vec2 position, PointerButton button, int pointerId) {
  if (RefuseNested("a release")) return;
  if (observer_) observer_({PointerInput::Kind::Up, position, button, pointerId});
  if (!IsActiveAndEnabled()) return;
  if (size_t i = FindExtra(pointerId); i < extras_.size()) {
    DispatchScope scope(*this);
    ExtraUp(i, position);
    return;
  }
  if (!down_ || pointerId != data_.pointerId || button != data_.button) return;
  DispatchScope scope(*this);
  // A release at a new position counts as a move first. Pressed at (100,100) on a draggable
  // element and released at (130,100) with a threshold of 10, it sends OnBeginDrag and OnDrag
  // here, then OnPointerUp and OnEndDrag, and no click.
  if (position != data_.position) Move(position);
  if (!down_) return;  // a drag handler disabled the system
  data_.delta = {};
  // Tested again even if the pointer stood still, since the UI under it may have changed since the
  // press; Release decides the click by this result.
  data_.pointerCurrentRaycast = Raycast(position).entity();
  Release(true);
}

// Goes through the public calls, so replayed input meets the same refusals and the same observer
// as live input.
void UiEventSystem::Feed(const PointerInput& input) {
  switch (input.kind) {
    case PointerInput::Kind::Down:
      PointerDown(input.position, input.button, input.pointerId);
      break;
    case PointerInput::Kind::Move:
      PointerMove(input.position, input.pointerId);
      break;
    case PointerInput::Kind::Up:
      PointerUp(input.position, input.button, input.pointerId);
      break;
  }
}

void UiEventSystem::Release(bool allowClick) {
  // Cleared before the handlers run, so isPointerDown() already reads false inside them, while
  // data_.dragging stays true until OnEndDrag has been sent.
  down_ = false;
  // The search starts again from the pressed element, so the entity told of the release can be
  // another than the one that took the press.
  Send<IPointerUpHandler>(HandlerEntity<IPointerUpHandler>(data_.pointerPressRaycast.get()),
                          [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
  if (allowClick && data_.eligibleForClick) {
    Entity* clickHere = HandlerEntity<IPointerClickHandler>(data_.pointerCurrentRaycast.get());
    if (clickHere && clickTarget_.get() == clickHere)
      Send<IPointerClickHandler>(clickHere,
                                 [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
  }
  data_.eligibleForClick = false;
  if (data_.dragging) {
    Send<IEndDragHandler>(data_.pointerDrag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(data_); });
    data_.dragging = false;
  }
  // Only the targets are dropped; position, button and the raycast entities stay readable through
  // pointerData() until later input overwrites them.
  data_.pointerPress = nullptr;
  data_.pointerDrag = nullptr;
  clickTarget_ = nullptr;
}

const PointerEventData* UiEventSystem::extraPointerData(int pointerId) const {
  size_t i = FindExtra(pointerId);
  return i < extras_.size() ? &extras_[i] : nullptr;
}

size_t UiEventSystem::FindExtra(int pointerId) const {
  size_t i = 0;
  while (i < extras_.size() && extras_[i].pointerId != pointerId) ++i;
  return i;
}

void UiEventSystem::ExtraDown(Vec2 position, int pointerId) {
  DispatchScope scope(*this);
  PointerEventData data;
  data.pointerId = pointerId;
  data.position = data.pressPosition = position;
  Entity* hit = Raycast(position).entity();
  data.pointerPressRaycast = data.pointerCurrentRaycast = hit;
  // May be null when nothing there handles extra pointers. The pointer is held all the same, so
  // that its moves and its release are recognised as an extra one's.
  data.pointerPress = HandlerEntity<IExtraPointerHandler>(hit);
  // Held before it is told, so that a handler disabling the system ends it;
  // the handlers get a copy, which that leaves alone.
  extras_.push_back(data);
  Send<IExtraPointerHandler>(data.pointerPress.get(),
                             [&](IExtraPointerHandler& h) { h.OnExtraPointerDown(data); });
}

void UiEventSystem::ExtraUp(size_t index, Vec2 position) {
  // Taken out of the list before the handler is called: if that handler disables the system,
  // EndExtras empties extras_ and must not tell this pointer a second time.
  PointerEventData data = std::move(extras_[index]);
  extras_.erase(extras_.begin() + static_cast<std::ptrdiff_t>(index));
  data.delta = position - data.position;
  data.position = position;
  data.pointerCurrentRaycast = Raycast(position).entity();
  Send<IExtraPointerHandler>(data.pointerPress.get(),
                             [&](IExtraPointerHandler& h) { h.OnExtraPointerUp(data); });
}

void UiEventSystem::EndExtras() {
  DispatchScope scope(*this);
  // Each record is removed before its handler runs, and the scope refuses new presses meanwhile,
  // so the list only shrinks. The front is read afresh each turn, which stays valid even if a
  // handler changes the list.
  while (!extras_.empty()) {
    PointerEventData data = std::move(extras_.front());
    extras_.erase(extras_.begin());
    // There is no release position here, so the pointer ends where it was last noted, with no
    // movement.
    data.delta = {};
    Send<IExtraPointerHandler>(data.pointerPress.get(),
                               [&](IExtraPointerHandler& h) { h.OnExtraPointerUp(data); });
  }
}

}  // namespace engine::ui
