// UiEventSystem: hit-tests the pointer against the UI and dispatches press,
// release, click and drag notifications to the pointer handlers.
//
// A component: the app puts one on an entity of its own (content may author
// it); others find it with Scene::FindFirstActive<UiEventSystem>(). Its screen
// size is its scene's display (see Display), which every canvas takes. Input comes
// through PointerDown / PointerMove / PointerUp (from a PointerDriver or the
// window backend) in screen pixels, origin bottom-left, and is dispatched
// inside the call, in the frame's input phase.
//
// Pointers have ids (a finger each; the mouse is 0). The first pointer to go
// down while none is down drives the UI: everything below is about it, and
// pointerData() is its record. A pointer that goes down while another one
// drives the UI is an extra one: it is told to the IExtraPointerHandler under it at its press
// and again at its release, and presses, drags and clicks nothing; its
// movements are only noted. It stays extra until it is released, even after
// the driving pointer is.
//
// Hit-testing: root canvases topmost first (see Canvas), in each the elements
// in reverse drawing order (later siblings over earlier ones, children over
// their parent); the first Graphic with raycastTarget whose rect contains the
// point is hit. A GroupFader with blocksRaycasts off hides its subtree.
// Dispatch, each to the nearest entity with an enabled handler, from the
// element upwards:
//   press    OnPointerDown, from the element under the pointer.
//   move     once the pointer is dragThreshold pixels from the press point (at
//            once without the threshold): OnBeginDrag and OnDrag, from the
//            pressed element's nearest IDragHandler entity; then OnDrag at
//            every movement. Without a drag handler nothing is dragged (a
//            button released after the finger wandered on it still clicks).
//   release  OnPointerUp from the pressed element; then OnPointerClick if no
//            drag started and the element under the pointer leads to the same
//            click handler as the pressed one; then OnEndDrag if dragging.
// Release and drag events go to the pressed element even after the pointer
// left it. A press of a pointer that is down, and a release of another
// button than the pressing one, are ignored. Disabling the system
// ends a press in progress with OnPointerUp and OnEndDrag, without a click,
// and every extra pointer with OnExtraPointerUp.
// Pointer input fed from inside a handler is refused with a warning.
//
// Back (the Escape key, a phone's back key) is not aimed at an element:
// PressBack fires onBack with one BackPress that every listener sees, in the
// order they subscribed; the first to act marks it handled and the later
// ones leave it alone, so one press goes back one step.
//
// Every pointer input the system takes (not the refused nested ones) is shown
// first to its input observer, if one is set, before it is dispatched: this is
// the one place all pointer input passes, whatever fed it, so a recording made
// here plays back exactly through PointerDown / PointerMove / PointerUp.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/callback_list.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/component.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_event_data.h"

namespace engine::ui {

struct RaycastResult {
  Ref<Graphic> graphic;
  Ref<Canvas> canvas;
  Entity* entity() const;
  explicit operator bool() const { return static_cast<bool>(graphic); }
};

// One press of back, shared by the listeners of a UiEventSystem's onBack.
struct BackPress {
  bool handled = false;
};

// One pointer input as given to a UiEventSystem.
struct PointerInput {
  enum class Kind : uint8_t { Down, Move, Up };
  Kind kind = Kind::Down;
  Vec2 position;  // screen pixels, origin bottom-left
  PointerButton button = PointerButton::Left;
  int pointerId = 0;  // which finger (the mouse is 0)
};

class UiEventSystem : public Component {
 public:
  static void Describe(TypeBuilder<UiEventSystem>& t);

  // The scene's display size (see Display).
  Vec2 screenSize() const;
  // Sets the scene's display size (when it has a display) and lays out every
  // canvas of the scene for it.
  void SetScreenSize(Vec2 pixels);
  float dragThreshold() const { return dragThreshold_; }
  void SetDragThreshold(float pixels) { dragThreshold_ = pixels; }

  void PointerDown(Vec2 position, PointerButton button = PointerButton::Left, int pointerId = 0);
  void PointerMove(Vec2 position, int pointerId = 0);
  // Ends the press if `button` is the one that pressed.
  void PointerUp(Vec2 position, PointerButton button = PointerButton::Left, int pointerId = 0);
  // Whether the pointer that drives the UI is down.
  bool isPointerDown() const { return down_; }
  // Every pointer held: the driving one and the extra ones.
  int pointersDown() const { return (down_ ? 1 : 0) + static_cast<int>(extras_.size()); }
  // Feeds one recorded input through the call its kind names.
  void Feed(const PointerInput& input);
  // Sees every input taken, before it is dispatched; an empty function removes it.
  void SetInputObserver(std::function<void(const PointerInput&)> observer) {
    observer_ = std::move(observer);
  }
  // The record of the driving pointer's current (or last) press.
  const PointerEventData& pointerData() const { return data_; }
  // The record of an extra pointer held now; null when `pointerId` is not one.
  const PointerEventData* extraPointerData(int pointerId) const;

  // Fires onBack; true when a listener handled the press.
  bool PressBack();
  CallbackList<BackPress&> onBack;

  // Every element under the point, topmost first; and the topmost alone.
  std::vector<RaycastResult> RaycastAll(Vec2 screenPoint) const;
  RaycastResult Raycast(Vec2 screenPoint) const;

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  class DispatchScope;
  bool RefuseNested(const char* what) const;
  void Move(Vec2 position);
  void Release(bool allowClick);
  void ExtraDown(Vec2 position, int pointerId);
  void ExtraUp(size_t index, Vec2 position);
  void EndExtras();
  size_t FindExtra(int pointerId) const;  // extras_.size() when it is not one
  void CollectHits(Vec2 screenPoint, bool topmostOnly, std::vector<RaycastResult>& out) const;

  float dragThreshold_ = 10;
  PointerEventData data_;
  Ref<Entity> clickTarget_;               // the pressed element's click handler entity
  std::vector<PointerEventData> extras_;  // the extra pointers held, oldest first
  bool down_ = false;
  bool dispatching_ = false;
  std::function<void(const PointerInput&)> observer_;
};

}  // namespace engine::ui
