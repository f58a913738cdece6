/*
 * Turns key presses and releases into finger gestures or focus moves. KeyDown asks InPlay which of
 * the two applies at that moment, while held_ records the key either way, so KeyUp and UpdateSteer
 * can work from it. Frame asks again, because the screen can change while a key stays down, and
 * drops the repeat once no menu is there.
 */
#include "platform/ui/key_controls.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/entity.h"
#include "platform/ui/pointer_handlers.h"

namespace engine::ui {
namespace {

Entity* ParentEntity(const Entity& e) {
  Transform* p = e.transform().parent();
  return p ? &p->entity() : nullptr;
}

// Whether a press at the element would start a drag somewhere: the nearest
// entity upwards with an enabled drag handler exists.
bool TakesDrags(Entity* from) {
  for (Entity* e = from; e; e = ParentEntity(*e))
    for (auto& c : e->components())
      if (dynamic_cast<IDragHandler*>(c.get()) && c->IsActiveAndEnabled() && !c->IsDestroying())
        return true;
  return false;
}

}  // namespace

const char* ControlKeyName(ControlKey key) {
  switch (key) {
    case ControlKey::Up:
      return "up";
    case ControlKey::Down:
      return "down";
    case ControlKey::Left:
      return "left";
    case ControlKey::Right:
      return "right";
    case ControlKey::Action:
      break;
  }
  return "action";
}

KeyControls::KeyControls(UiEventSystem& events)
    : events_(&events), finger_(events), navigator_(events) {}

void KeyControls::Retarget(UiEventSystem& events) {
  events_ = &events;
  finger_.Retarget(events);
  navigator_.Retarget(events);
  held_ = {};
  repeating_.reset();
}

bool KeyControls::InPlay() const {
  // A finger already down settles it without a raycast, so a press in progress stays in play
  // whatever appears over the rest point.
  if (finger_.down()) return true;
  UiEventSystem* events = events_.get();
  return events && TakesDrags(events->Raycast(finger_.RestPoint()).entity());
}

void KeyControls::KeyDown(ControlKey key) {
  // A second KeyDown without a KeyUp, as a keyboard's own repeat sends, must not tap or move the
  // focus again.
  if (held(key)) return;
  held_[Index(key)] = true;
  used_ = true;
  const bool run = key == ControlKey::Up || key == ControlKey::Action;
  if (InPlay()) {
    navigator_.Hide();
    if (run) finger_.Press();
    UpdateSteer();
    return;
  }
  if (key == ControlKey::Action) {
    navigator_.Refresh(true);
    if (auto centre = navigator_.FocusedCentre()) finger_.Tap(*centre);
  } else {
    navigator_.Move(key);
    repeating_ = key;
    repeatIn_ = kRepeatDelay;
  }
}

void KeyControls::KeyUp(ControlKey key) {
  if (!held(key)) return;
  held_[Index(key)] = false;
  if (repeating_ == key) repeating_.reset();
  // held_ is already cleared for this key, so with Up and Action both down, letting go of one
  // keeps the finger down.
  if (finger_.down() && !held(ControlKey::Up) && !held(ControlKey::Action)) finger_.Release();
  UpdateSteer();
}

void KeyControls::ReleaseAll() {
  held_ = {};
  repeating_.reset();
  finger_.Release();
  UpdateSteer();
}

void KeyControls::PointerUsed() {
  if (!used_) return;
  used_ = false;
  repeating_.reset();
  navigator_.Hide();
}

void KeyControls::UpdateSteer() {
  finger_.SetSteer((held(ControlKey::Right) ? 1 : 0) - (held(ControlKey::Left) ? 1 : 0));
}

void KeyControls::Frame(float seconds) {
  finger_.Frame(seconds);
  if (!used_) return;
  const bool menu = !InPlay();
  navigator_.Refresh(menu);
  if (!repeating_ || !menu) {
    repeating_.reset();
    return;
  }
  // A stall of the clock repeats a few times at most, not without end.
  repeatIn_ -= std::clamp(std::isfinite(seconds) ? seconds : 0.0f, 0.0f, 1.0f);
  // Adding the interval keeps the time left over: 0.05 s to go and a 0.2 s frame give -0.15, so
  // the focus moves at -0.15 and -0.03 and 0.09 s remains.
  for (; repeatIn_ <= 0; repeatIn_ += kRepeatInterval) navigator_.Move(*repeating_);
}

}  // namespace engine::ui
