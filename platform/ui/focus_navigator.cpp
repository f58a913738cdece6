/*
 * Keeps one focused button, chosen by screen geometry, and a frame entity parented to it.
 * Focusable passes the scene's buttons through CanFocus, and DefaultButton and Move choose among
 * the result. The choice goes to Focus, which stores it and has PlaceFrame show the frame there.
 * chosen_ marks a focus the player has moved: Refresh keeps that one while it can be focused, but
 * otherwise picks the default again on each call.
 */
#include "platform/ui/focus_navigator.h"

#include <cmath>
#include <limits>

#include "platform/core/reflection.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/rect_transform.h"

namespace engine::ui {
namespace {

Entity* ParentEntity(const Entity& e) {
  Transform* p = e.transform().parent();
  return p ? &p->entity() : nullptr;
}

// The entity a click at an element goes to: the nearest one upwards with an
// enabled click handler (as the event system dispatches it).
Entity* ClickEntity(Entity* from) {
  for (Entity* e = from; e; e = ParentEntity(*e))
    for (auto& c : e->components())
      if (dynamic_cast<IPointerClickHandler*>(c.get()) && c->IsActiveAndEnabled() &&
          !c->IsDestroying())
        return e;
  return nullptr;
}

Vec2 Direction(ControlKey key) {
  switch (key) {
    case ControlKey::Up:
      return {0, 1};
    case ControlKey::Down:
      return {0, -1};
    case ControlKey::Left:
      return {-1, 0};
    case ControlKey::Right:
      return {1, 0};
    case ControlKey::Action:
      break;
  }
  // Action has no direction. The zero vector makes every "along" in Move 0, so no button qualifies
  // and an existing focus stays.
  return {};
}

RectTransform* MakeRect(Scene& scene, const char* name, Transform& parent) {
  Entity* e = scene.CreateEntity(name, &parent, TypeRegistry::Global().Find<RectTransform>());
  return dynamic_cast<RectTransform*>(&e->transform());
}

}  // namespace

FocusNavigator::FocusNavigator(UiEventSystem& events) : events_(&events) {}

FocusNavigator::~FocusNavigator() {
  Hide();
}

void FocusNavigator::Retarget(UiEventSystem& events) {
  Hide();
  events_ = &events;
}

// Empty when the button has no RectTransform or no root canvas. CanFocus rejects such buttons,
// which is why Move and DefaultButton can dereference these results without a check.
std::optional<Vec2> FocusNavigator::Centre(const Button& button) const {
  const auto* rect = dynamic_cast<const RectTransform*>(&button.transform());
  Canvas* canvas = Canvas::RootOf(button.entity());
  if (!rect || !canvas) return std::nullopt;
  return canvas->GetScreenRect(*rect).center();
}

bool FocusNavigator::CanFocus(const Button& button) const {
  UiEventSystem* events = events_.get();
  if (!events || !button.IsInteractable()) return false;
  const auto centre = Centre(button);
  if (!centre) return false;
  const Vec2 screen = events->screenSize();
  if (!(centre->x >= 0 && centre->y >= 0 && centre->x < screen.x && centre->y < screen.y))
    return false;
  // The hit may be a label or image under the button, so the click handler is looked up from
  // there. If something else covers the centre, the search ends at another entity or at none.
  return ClickEntity(events->Raycast(*centre).entity()) == &button.entity();
}

std::vector<Button*> FocusNavigator::Focusable() const {
  std::vector<Button*> out;
  UiEventSystem* events = events_.get();
  if (!events) return out;
  for (Button* b : events->scene().FindAll<Button>())
    if (CanFocus(*b)) out.push_back(b);
  return out;
}

Button* FocusNavigator::DefaultButton() const {
  Button* best = nullptr;
  float bestArea = 0;
  Vec2 bestCentre;
  for (Button* b : Focusable()) {
    const auto* rect = dynamic_cast<const RectTransform*>(&b->transform());
    const Rect r = Canvas::RootOf(b->entity())->GetScreenRect(*rect);
    const float area = std::fabs(r.width * r.height);
    const Vec2 c = r.center();
    // Sizes within a pixel's worth are equal: then the topmost, the leftmost.
    const bool larger = area > bestArea * 1.01f;
    // With a best area of 10000, 10150 wins outright, 9950 counts as equal and goes to the
    // position test, and 9800 loses. Screen y grows upwards, so a greater c.y is higher.
    const bool equal = !larger && area >= bestArea * 0.99f;
    if (!best || larger ||
        (equal && (c.y > bestCentre.y + 0.5f ||
                   (std::fabs(c.y - bestCentre.y) <= 0.5f && c.x < bestCentre.x)))) {
      best = b;
      bestArea = area;
      bestCentre = c;
    }
  }
  return best;
}

void FocusNavigator::Move(ControlKey key) {
  Button* from = focused_.get();
  if (!from || !CanFocus(*from)) {
    Focus(DefaultButton());
    return;
  }
  // Set before the search, so a key press pins the current focus even when no button lies that
  // way.
  chosen_ = true;
  const Vec2 d = Direction(key);
  const Vec2 origin = *Centre(*from);
  Button* best = nullptr;
  float bestScore = std::numeric_limits<float>::infinity();
  for (Button* b : Focusable()) {
    if (b == from) continue;
    const Vec2 offset = *Centre(*b) - origin;
    const float along = offset.x * d.x + offset.y * d.y;
    const float across = std::fabs(offset.x * d.y - offset.y * d.x);
    if (along < 1) continue;  // not that way
    // Going right, a button offset by (100, 0) scores 100 and one at (60, 30) scores 60 + 2 * 30 =
    // 120, so the one straight ahead wins although it is farther.
    const float score = along + 2 * across;
    if (score < bestScore) {
      bestScore = score;
      best = b;
    }
  }
  if (best) Focus(best);
}

void FocusNavigator::Refresh(bool show) {
  if (!show) {
    Hide();
    return;
  }
  // Until a key moves it, the focus follows the default: the screen may
  // still be coming in (sliding, growing) when it is first shown.
  Button* b = focused_.get();
  if (!b || !chosen_ || !CanFocus(*b)) {
    if (b && !CanFocus(*b)) chosen_ = false;
    // Skips the work when the default is already focused and framed. With nothing focusable d is
    // null, and Focus then clears the focus and hides the frame.
    if (Button* d = DefaultButton(); d != b || !frameShown()) Focus(d);
  }
}

void FocusNavigator::Hide() {
  focused_ = nullptr;
  chosen_ = false;
  // The frame is only deactivated; frame_ keeps it so that PlaceFrame can use it again.
  if (Entity* frame = frame_.get()) frame->SetActive(false);
}

std::optional<Vec2> FocusNavigator::FocusedCentre() const {
  Button* b = focused_.get();
  if (!b) return std::nullopt;
  return Centre(*b);
}

bool FocusNavigator::frameShown() const {
  Entity* frame = frame_.get();
  return frame && focused_ && frame->activeInHierarchy();
}

void FocusNavigator::Focus(Button* button) {
  focused_ = button;
  PlaceFrame();
}

// Four bars just outside the button's rect: the frame keeps the button's
// own colours and label visible, whatever they are.
void FocusNavigator::PlaceFrame() {
  Button* button = focused_.get();
  Entity* frame = frame_.get();
  if (!button) {
    if (frame) frame->SetActive(false);
    return;
  }
  if (!frame) {
    Scene& scene = button->entity().scene();
    RectTransform* root = MakeRect(scene, "FocusFrame", button->transform());
    frame = &root->entity();
    struct Bar {
      const char* name;
      Vec2 anchorMin, anchorMax, pivot, size;
    };
    const float t = kFrameThickness;
    // The anchors stretch each bar along one side, so its size is 0 that way and t across. The
    // pivots lie on the frame's outer edge, so the thickness grows inwards.
    const Bar bars[] = {{"Top", {0, 1}, {1, 1}, {0.5f, 1}, {0, t}},
                        {"Bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, t}},
                        {"Left", {0, 0}, {0, 1}, {0, 0.5f}, {t, 0}},
                        {"Right", {1, 0}, {1, 1}, {1, 0.5f}, {t, 0}}};
    for (const Bar& b : bars) {
      RectTransform* bar = MakeRect(scene, b.name, *root);
      bar->SetLayout(b.anchorMin, b.anchorMax, b.pivot, {}, b.size);
      auto* image = bar->entity().AddComponent<Image>();
      image->SetColor(kFrameColor);
      // Otherwise a bar overlapping a neighbouring button could take its taps, or block the
      // raycast in CanFocus.
      image->SetRaycastTarget(false);
    }
    frame_ = frame;
  } else if (frame->transform().parent() != &button->transform()) {
    frame->transform().SetParent(&button->transform(), false);
  }
  auto* root = dynamic_cast<RectTransform*>(&frame->transform());
  // The margin counts once for each side: the frame is 28 units larger than the button, 14 beyond
  // each edge, and its 10-unit bars leave a gap of 4.
  const float m = 2 * kFrameMargin;
  root->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {m, m});
  // Drawn last among the button's children: over its label.
  frame->transform().SetAsLastSibling();
  frame->SetActive(true);
}

}  // namespace engine::ui
