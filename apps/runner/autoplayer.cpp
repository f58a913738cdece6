#include "apps/runner/autoplayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/ui/ui_behaviour.h"
#include "game/levels/level_ui.h"
#include "game/movement/drag_move.h"
#include "game/upgrades/upgrade_controls.h"
#include "platform/core/trace.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/entity.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/display.h"
#include "platform/ui/rect_transform.h"

namespace runner {

namespace {

using mirn_project_base::mirn_game::Scripts::Levels::UI_ContinueButton;
using mirn_project_base::mirn_game::Scripts::Levels::UI_Handler;
using mirn_project_base::mirn_game::Scripts::Levels::UI_RestartButton;
using mirn_project_base::mirn_game::Scripts::Movement::DragMove;
using mirn_project_base::mirn_game::Scripts::Upgrades::UI_FloatUpgradeSystemButton;
using mirn_project_base::mirn_game::Scripts::Upgrades::UI_IntUpgradeSystemButton;

constexpr float kReferenceWidth = 1080, kReferenceHeight = 1920;
constexpr float kPressY = 1300;            // where the finger rests, reference pixels
constexpr uint64_t kFramesBeforeRun = 30;  // a beat after the level appears
constexpr uint64_t kFramesOnResult = 75;   // the result screen has opened
constexpr float kLookAhead = 14;           // world units of course it looks at
constexpr float kPixelsPerUnit = 45;       // pointer pixels per unit of lane error
constexpr float kMaxPixelsPerFrame = 28;

void Trace(const std::string& what) {
  if (engine::Trace::enabled()) engine::Trace::Write("autoplay " + what);
}

UI_Handler* HandlerOf(engine::Scene& scene) {
  return scene.FindFirstActive<UI_Handler>();
}

// The centre of a UI element in reference pixels, origin top left.
bool ReferencePoint(engine::Scene& scene, engine::Entity& element, engine::Vec2& out) {
  auto* rect = engine::ui::GetRectTransform(element);
  engine::ui::Canvas* canvas = engine::ui::Canvas::RootOf(element);
  if (!rect || !canvas) return false;
  engine::Vec2 center = canvas->GetScreenRect(*rect).center();
  engine::Vec2 screen = engine::ui::Display::Of(scene).size();
  out = {center.x * kReferenceWidth / screen.x,
         (screen.y - center.y) * kReferenceHeight / screen.y};
  return true;
}

}  // namespace

// LevelWatch -------------------------------------------------------------------

LevelWatch::LevelWatch(engine::Scene& scene) {
  Listen(scene);
}

void LevelWatch::Listen(engine::Scene& scene) {
  using engine::Callback;
  subscriptions_.Clear();
  ended_ = false;
  if (UI_Handler* handler = HandlerOf(scene)) {
    subscriptions_.Subscribe(handler->_levelStarted_Event.get(),
                             Callback<>::Bind<&LevelWatch::OnStarted>(this));
    subscriptions_.Subscribe(handler->_levelComplete_Event.get(),
                             Callback<>::Bind<&LevelWatch::OnComplete>(this));
    subscriptions_.Subscribe(handler->_levelFailed_Event.get(),
                             Callback<>::Bind<&LevelWatch::OnFailed>(this));
    hasLevels_ = handler->_levelComplete_Event || handler->_levelFailed_Event;
  }
}

LevelWatch::~LevelWatch() {
  subscriptions_.Clear();
}

// AutoPlayer -------------------------------------------------------------------

AutoPlayer::AutoPlayer(engine::Engine& engine, engine::ui::PointerDriver& pointer)
    : engine_(engine), pointer_(pointer) {
  using engine::Callback;
  if (UI_Handler* handler = HandlerOf(engine.scene())) {
    subscriptions_.Subscribe(handler->_levelStarted_Event.get(),
                             Callback<>::Bind<&AutoPlayer::OnLevelStarted>(this));
    subscriptions_.Subscribe(handler->_levelComplete_Event.get(),
                             Callback<>::Bind<&AutoPlayer::OnLevelEnded>(this));
    subscriptions_.Subscribe(handler->_levelFailed_Event.get(),
                             Callback<>::Bind<&AutoPlayer::OnLevelEnded>(this));
  }
  // Start-up spawned the first level before the player existed.
  phase_ = Phase::AboutToRun;
  phaseFrame_ = engine.clock().frameCount();
}

AutoPlayer::~AutoPlayer() {
  subscriptions_.Clear();
}

void AutoPlayer::OnLevelStarted() {
  if (pointer_.pressed()) pointer_.Release();
  phase_ = Phase::AboutToRun;
  phaseFrame_ = engine_.clock().frameCount();
}

void AutoPlayer::OnLevelEnded() {
  if (phase_ == Phase::Result) return;  // both outcomes in one level: one result
  phase_ = Phase::Result;
  phaseFrame_ = engine_.clock().frameCount();
}

void AutoPlayer::Frame() {
  const uint64_t since = engine_.clock().frameCount() - phaseFrame_;
  switch (phase_) {
    case Phase::WaitingForLevel:
      return;
    case Phase::AboutToRun:
      if (since < kFramesBeforeRun) return;
      pointerX_ = kReferenceWidth / 2;
      Trace("press");
      pointer_.Press(pointerX_, kPressY);
      phase_ = Phase::Running;
      phaseFrame_ = engine_.clock().frameCount();
      return;
    case Phase::Running:
      Steer();
      return;
    case Phase::Result:
      if (pointer_.pressed()) {
        Trace("release");
        pointer_.Release();
      }
      // Before moving on, it buys what it can afford, one button at a time.
      if (since >= kFramesOnResult - 30 && since < kFramesOnResult && (since % 10) == 5)
        TapUpgradeButton(static_cast<int>((since - (kFramesOnResult - 30)) / 10));
      if (since >= kFramesOnResult) TapResultButton();
      return;
  }
}

void AutoPlayer::Steer() {
  DragMove* found = engine_.scene().FindFirstActive<DragMove>();
  if (!found) return;
  DragMove& drag = *found;
  engine::Transform* runner = drag._objectToMove.get();
  if (!runner) return;
  const engine::Vec3 at = runner->position();
  const float target = ClearestLane(at, drag._xLimits.x, drag._xLimits.y);
  const float step =
      std::clamp((target - at.x) * kPixelsPerUnit, -kMaxPixelsPerFrame, kMaxPixelsPerFrame);
  if (std::getenv("AUTOPLAY_DEBUG"))
    Trace("steer x " + std::to_string(at.x) + " target " + std::to_string(target));
  if (std::fabs(step) < 0.5f) return;
  pointerX_ = std::clamp(pointerX_ + step, 20.0f, kReferenceWidth - 20);
  pointer_.MoveTo(pointerX_, kPressY);
}

float AutoPlayer::ClearestLane(const engine::Vec3& from, float lowest, float highest) {
  auto* world = engine_.scene().Service<engine::PhysicsWorld>();
  if (!world) return from.x;
  // How far each lane is free: the nearest hit of rays at leg, waist and
  // head height, straight ahead; the runner's own parts do not count.
  auto freeAhead = [&](float x) {
    float nearest = kLookAhead;
    for (float y : {0.35f, 1.0f, 1.7f}) {
      // Just ahead of the body's front: a ray that starts inside an
      // obstacle does not see it.
      engine::Vec3 origin{x, y, from.z + 0.25f};
      auto hit = world->Raycast(origin, {0, 0, 1}, kLookAhead);
      if (hit && hit->collider && !hit->collider->entity().CompareTag("Player"))
        nearest = std::min(nearest, hit->distance);
    }
    return nearest;
  };
  constexpr float kStep = 0.4f;
  constexpr float kHalfWidth = 1.1f;  // the body with its arms
  constexpr float kKeepLane = 5.0f;   // a lane free this far is kept
  constexpr float kPassable = 1.2f;   // a lane this free can be crossed
  // A lane is as free as its most blocked part across the body's width.
  auto laneFree = [&](float x) {
    return std::min({freeAhead(x - kHalfWidth), freeAhead(x), freeAhead(x + kHalfWidth)});
  };
  if (laneFree(from.x) >= kKeepLane) return from.x;
  float best = from.x, bestScore = -1e9f;
  for (float x = lowest; x <= highest + 1e-3f; x += kStep) {
    // Only lanes it can reach without crossing something right in front.
    bool reachable = true;
    for (float between = from.x; std::fabs(between - x) > kStep * 0.5f;
         between += (x > from.x ? kStep : -kStep))
      if (laneFree(between) < kPassable) {
        reachable = false;
        break;
      }
    if (!reachable) continue;
    float score = laneFree(x) - 0.12f * std::fabs(x - from.x);
    if (score > bestScore) {
      bestScore = score;
      best = x;
    }
  }
  return best;
}

void AutoPlayer::TapUpgradeButton(int index) {
  engine::Scene& scene = engine_.scene();
  std::vector<engine::Entity*> buttons;
  auto collect = [&](auto* button) {
    auto* screen = button->entity().template GetComponentInParent<MIRN::Systems::UI::UIBehaviour>();
    auto* track = button->upgradeSystem();
    if (screen && screen->IsOpen() && track && track->CanUpgrade())
      buttons.push_back(&button->entity());
  };
  for (auto* b : scene.FindAll<UI_IntUpgradeSystemButton>()) collect(b);
  for (auto* b : scene.FindAll<UI_FloatUpgradeSystemButton>()) collect(b);
  engine::Vec2 point;
  if (index < 0 || index >= static_cast<int>(buttons.size()) ||
      !ReferencePoint(scene, *buttons[static_cast<size_t>(index)], point))
    return;
  Trace("tap upgrade " +
        buttons[static_cast<size_t>(index)]->transform().parent()->entity().name());
  pointer_.Tap(point.x, point.y);
}

bool AutoPlayer::TapResultButton() {
  engine::Scene& scene = engine_.scene();
  // Closed screens stay in the scene, parked: take the button of the open one.
  auto onOpenScreen = [](engine::Component& c) {
    auto* screen = c.entity().GetComponentInParent<MIRN::Systems::UI::UIBehaviour>();
    return screen && screen->IsOpen();
  };
  engine::Entity* button = nullptr;
  std::string name;
  for (auto* next : scene.FindAll<UI_ContinueButton>())
    if (onOpenScreen(*next)) button = &next->entity(), name = "continue";
  for (auto* again : scene.FindAll<UI_RestartButton>())
    if (!button && onOpenScreen(*again)) button = &again->entity(), name = "try again";
  engine::Vec2 point;
  if (!button || !ReferencePoint(scene, *button, point)) return false;
  Trace("tap " + name);
  // The tap spawns the next level, which starts the next run.
  phase_ = Phase::WaitingForLevel;
  pointer_.Tap(point.x, point.y);
  return true;
}

}  // namespace runner
