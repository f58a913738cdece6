#include "apps/tools/autoplayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "framework/ui/ui_behaviour.h"
#include "game/levels/level_ui.h"
#include "game/movement/drag_move.h"
#include "game/movement/forward_move.h"
#include "game/obstacles/course.h"
#include "game/obstacles/obstacles.h"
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
using mirn_project_base::mirn_game::Scripts::Movement::ForwardMove;
using mirn_project_base::mirn_game::Scripts::Obstacles::BaseObstacle;
using mirn_project_base::mirn_game::Scripts::Obstacles::DismemberBone;
using mirn_project_base::mirn_game::Scripts::Obstacles::LevelFailObstacle;
using mirn_project_base::mirn_game::Scripts::Obstacles::MovingObstacle;
using mirn_project_base::mirn_game::Scripts::Upgrades::UI_FloatUpgradeSystemButton;
using mirn_project_base::mirn_game::Scripts::Upgrades::UI_IntUpgradeSystemButton;

constexpr float kReferenceWidth = 1080, kReferenceHeight = 1920;
constexpr float kPressY = 1300;            // where the finger rests, reference pixels
constexpr uint64_t kFramesBeforeRun = 30;  // a beat after the level appears
constexpr uint64_t kFramesOnResult = 75;   // the result screen has opened
constexpr float kEdge = 20;                // the finger stays this far inside the screen
// A quick drag: about two screen widths a second.
constexpr float kMaxPixelsPerFrame = 30;
// Until it has seen the runner answer: the drag plane 5 units out, times the
// drag's speed, across the reference screen's width.
constexpr float kInitialUnitsPerPixel = 0.0075f;
// Of the answer seen, the share it counts on (the drag gives less toward the
// screen's edges).
constexpr float kReachShare = 0.9f;
// The plan: steps of two frames, two seconds ahead, in cells of 5 cm.
constexpr int kFramesPerStep = 3;
constexpr int kSteps = 40;
// The body is driven toward the runner by springs and swings ahead of it:
// moving steadily, it is where the runner will be this many frames on.
constexpr float kLeadFrames = 8;
constexpr float kCell = 0.05f;
constexpr float kLimitMargin = 0.02f;  // short of the drag's limits, where it stops
// A course not seen moving yet is taken to come faster than any level's.
constexpr float kUnknownCourseStep = 0.2f;
// Room kept around the body: across (the parts lag behind a fast drag) and
// along the course.
constexpr float kWidthMargin = 0.15f;
constexpr float kDepthMargin = 0.15f;
// The costs a path adds up, each step: a limb in a blade's way, the finger
// off the screen, the body within kNearWall of a red wall (falling to none),
// being off the middle (per unit squared), moving (per unit).
constexpr float kLimbCost = 300;
// A limb lost where a red wall soon comes by will likely end the level: the
// walls within kFallenReach after the obstacle, kFallenMargin either side.
constexpr float kFallenCost = 3e4f;
constexpr float kFallenReach = 20;
constexpr float kFallenMargin = 0.45f;
constexpr float kOutOfReachCost = 1e5f;
constexpr float kNearWall = 0.35f;
constexpr float kNearWallCost = 30;
constexpr float kMiddleWeight = 0.3f;
constexpr float kMoveCost = 1;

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
  runner_ = nullptr;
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
      Watch();
      if (since < kFramesBeforeRun) return;
      pointerX_ = kReferenceWidth / 2;
      lastPush_ = 0;
      Trace("press");
      pointer_.Press(pointerX_, kPressY);
      phase_ = Phase::Running;
      phaseFrame_ = engine_.clock().frameCount();
      return;
    case Phase::Running:
      Watch();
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

void AutoPlayer::Swing::Add(double time, float at) {
  if (samples > 0 && (time <= t[2] || at == x[2])) return;  // nothing new seen
  lowest = samples > 0 ? std::min(lowest, at) : at;
  highest = samples > 0 ? std::max(highest, at) : at;
  t[0] = t[1], x[0] = x[1];
  t[1] = t[2], x[1] = x[2];
  t[2] = time, x[2] = at;
  if (++samples < 3) return;
  const float before = x[1] - x[0], after = x[2] - x[1];
  if (!((before > 0 && after < 0) || (before < 0 && after > 0))) return;
  // It turned about the middle sample: the top of the parabola through the
  // three (samples a frame apart) places the turn between frames.
  const float bend = x[0] - 2 * x[1] + x[2];
  const float u = bend != 0 ? std::clamp(0.5f * (x[0] - x[2]) / bend, -1.0f, 1.0f) : 0.0f;
  turnTime[0] = turnTime[1], turnX[0] = turnX[1];
  turnTime[1] = t[1] + u * (t[2] - t[1]);
  turnX[1] = x[1] - 0.25f * (x[0] - x[2]) * u;
  ++turns;
}

float AutoPlayer::Swing::At(double time) const {
  const float middle = 0.5f * (turnX[0] + turnX[1]);
  const double half = turnTime[1] - turnTime[0];
  return middle + (turnX[1] - middle) *
                      static_cast<float>(std::cos(std::numbers::pi * (time - turnTime[1]) / half));
}

void AutoPlayer::WatchCourse(engine::Transform& runner) {
  runner_ = &runner;
  obstacles_.clear();
  course_ = nullptr;
  courseStep_ = 0;
  unitsPerPixel_ = kInitialUnitsPerPixel;
  engine::Scene& scene = engine_.scene();
  engine::Transform* level = runner.root();
  for (auto* move : scene.FindAll<ForwardMove>())
    if (move->transform().root() == level) course_ = &move->transform();
  if (course_) courseZ_ = course_->position().z;
  // Inactive ones too: the course activates what comes into reach as it runs.
  for (auto* obstacle : scene.FindAll<BaseObstacle>(true)) {
    if (obstacle->transform().root() != level) continue;
    auto* collider = obstacle->entity().GetComponent<engine::Collider>();
    if (!collider || collider->isTrigger()) continue;
    Obstacle seen;
    seen.collider = collider;
    seen.fails = dynamic_cast<LevelFailObstacle*>(obstacle) != nullptr;
    if (auto* moving = obstacle->entity().GetComponentInParent<MovingObstacle>(true)) {
      if (moving->_spin.x != 0 || moving->_spin.y != 0 || moving->_spin.z != 0)
        seen.spinsAbout = &moving->transform();
      // A pendulum's bob sweeps side to side as a slide does.
      seen.slides = moving->_slideDistance != 0 || moving->_swingAngle != 0;
    }
    obstacles_.push_back(seen);
  }
  if (auto* drag = scene.FindFirstActive<DragMove>())
    planner_.emplace(drag->_xLimits.x + kLimitMargin, drag->_xLimits.y - kLimitMargin, kCell,
                     kSteps);
  Trace("sees " + std::to_string(obstacles_.size()) + " obstacles");
}

void AutoPlayer::Watch() {
  DragMove* drag = engine_.scene().FindFirstActive<DragMove>();
  engine::Transform* runner = drag ? drag->_objectToMove.get() : nullptr;
  if (!runner) return;
  if (runner_.get() != runner) WatchCourse(*runner);
  if (auto* course = course_.get()) {
    const float z = course->position().z;
    if (std::fabs(courseZ_ - z) > 1e-5f) courseStep_ = std::fabs(courseZ_ - z);
    courseZ_ = z;
  }
  const double now = engine_.clock().time();
  for (Obstacle& o : obstacles_)
    if (o.slides)
      if (auto* collider = o.collider.get(); collider && collider->IsActiveAndEnabled())
        o.swing.Add(now, collider->bounds().center.x);
}

namespace {

using BodyPart = AutoPlayer::BodyPart;
using WallSpan = AutoPlayer::WallSpan;

std::vector<BodyPart> BodyPartsOf(const engine::Transform& runner) {
  const engine::Vec3 at = runner.position();
  std::vector<BodyPart> parts;
  for (auto* collider : runner.entity().GetComponentsInChildren<engine::Collider>()) {
    if (collider->isTrigger() || !collider->entity().CompareTag("Player")) continue;
    const engine::Bounds b = collider->bounds();
    parts.push_back({b.min().x - at.x, b.max().x - at.x, b.min().y, b.max().y, b.min().z, b.max().z,
                     collider->entity().GetComponent<DismemberBone>() != nullptr});
  }
  return parts;
}

// The parts at the height of `b`, as one span (left > right when none is).
BodyPart BodyAtHeightOf(const std::vector<BodyPart>& parts, const engine::Bounds& b) {
  BodyPart body{1e9f, -1e9f, 0, 0, 1e9f, -1e9f};
  for (const BodyPart& p : parts)
    if (p.high > b.min().y && p.low < b.max().y) {
      body.left = std::min(body.left, p.left);
      body.right = std::max(body.right, p.right);
      body.back = std::min(body.back, p.back);
      body.front = std::max(body.front, p.front);
    }
  return body;
}

// Whether a limb that comes off at `x` falls where no red wall soon sweeps
// over it: a red wall that touches a lost limb ends the level as the body would.
bool FallsSafely(const std::vector<WallSpan>& walls, float x, float after) {
  for (const WallSpan& w : walls)
    if (w.z0 > after && w.z0 < after + kFallenReach && x > w.x0 - kFallenMargin &&
        x < w.x1 + kFallenMargin)
      return false;
  return true;
}

}  // namespace

std::vector<AutoPlayer::WallSpan> AutoPlayer::RedWalls() const {
  std::vector<WallSpan> walls;
  for (const Obstacle& o : obstacles_)
    if (auto* collider = o.collider.get(); collider && o.fails && collider->IsActiveAndEnabled()) {
      const engine::Bounds b = collider->bounds();
      if (o.slides)  // it sweeps the whole width in time
        walls.push_back({-1e9f, 1e9f, b.min().z, b.max().z});
      else
        walls.push_back({b.min().x, b.max().x, b.min().z, b.max().z});
    }
  return walls;
}

void AutoPlayer::MarkCourse(const engine::Transform& runner) {
  LanePlanner& plan = *planner_;
  plan.Clear();
  const std::vector<BodyPart> parts = BodyPartsOf(runner);
  if (parts.empty()) return;
  // A limb knocked off lies on the course and falls behind, where the red
  // walls that come past next may sweep over it.
  const std::vector<WallSpan> walls = RedWalls();
  const float step = courseStep_ > 0 ? courseStep_ : kUnknownCourseStep;
  const float reach = step * static_cast<float>(kFramesPerStep * (kSteps + 1)) + 3;
  for (Obstacle& o : obstacles_) {
    engine::Collider* collider = o.collider.get();
    // An inactive one (not yet in reach, or left behind) is in no one's way.
    if (!collider || !collider->IsActiveAndEnabled()) continue;
    const engine::Bounds b = collider->bounds();
    const BodyPart body = BodyAtHeightOf(parts, b);
    if (body.left > body.right) continue;
    if (b.max().z < body.back - 1 || b.min().z > body.front + reach) continue;
    for (int s = 1; s <= plan.steps(); ++s) MarkObstacleStep(o, b, step, s, body, parts, walls);
  }
  MarkReach(runner.position().x);
  plan.PreferMiddle(0, kMiddleWeight);
}

std::optional<std::pair<float, float>> AutoPlayer::SweptSpan(const Obstacle& o,
                                                             const engine::Bounds& b, float step,
                                                             int s, const BodyPart& body) const {
  const engine::Collider& collider = *o.collider.get();
  // Where it will be while the runner moves for this step (the physics
  // meets them a frame after they are seen): the span it sweeps.
  const int first = (s - 1) * kFramesPerStep + 2, last = s * kFramesPerStep + 1;
  const float nearest = step * static_cast<float>(first),
              farthest = step * static_cast<float>(last);
  if (auto* about = o.spinsAbout.get()) {
    const engine::Vec3 half = collider.WorldGeometry().halfExtents;
    const float radius = std::sqrt(half.x * half.x + half.z * half.z);
    const engine::Vec3 pivot = about->position();
    const float z0 = pivot.z - farthest, z1 = pivot.z - nearest;
    const float off =
        std::max({0.0f, body.back - kDepthMargin - z1, z0 - body.front - kDepthMargin});
    if (off >= radius) return std::nullopt;
    const float across = std::sqrt(radius * radius - off * off);
    if (!o.slides) return std::pair{pivot.x - across, pivot.x + across};
    // A saw that also slides: its disc, wherever the slide takes it meanwhile.
    const auto [c0, c1] = SwingSpan(o.swing, first, last);
    return std::pair{c0 - across, c1 + across};
  }
  if (b.min().z - farthest > body.front + kDepthMargin ||
      b.max().z - nearest < body.back - kDepthMargin)
    return std::nullopt;
  if (!o.slides) return std::pair{b.min().x, b.max().x};
  const float half = b.extents.x;
  const auto [c0, c1] = SwingSpan(o.swing, first, last);
  return std::pair{c0 - half, c1 + half};
}

std::pair<float, float> AutoPlayer::SwingSpan(const Swing& swing, int first, int last) const {
  if (!swing.known()) return {swing.lowest, swing.highest};
  const double now = engine_.clock().time();
  const double frame = engine_.clock().deltaTime() > 0 ? engine_.clock().deltaTime() : 1.0 / 60;
  const float c0 = swing.At(now + frame * first), c1 = swing.At(now + frame * last);
  return {std::min(c0, c1), std::max(c0, c1)};
}

void AutoPlayer::MarkObstacleStep(const Obstacle& o, const engine::Bounds& b, float step, int s,
                                  const BodyPart& body, const std::vector<BodyPart>& parts,
                                  const std::vector<WallSpan>& walls) {
  LanePlanner& plan = *planner_;
  const auto swept = SweptSpan(o, b, step, s, body);
  if (!swept) return;
  const auto [x0, x1] = *swept;
  // Runner positions at which the body's width touches it.
  const float lo = x0 - body.right - kWidthMargin, hi = x1 - body.left + kWidthMargin;
  if (o.fails) {
    plan.Mark(s, lo, hi, LanePlanner::kBlocked);
    plan.Ramp(s, lo, lo - kNearWall, kNearWallCost);
    plan.Ramp(s, hi, hi + kNearWall, kNearWallCost);
    return;
  }
  // A grey one: what comes off where the runner meets it, and where it falls.
  for (int c = 0; c < plan.cells(); ++c) {
    const float x = plan.XOf(c);
    if (x <= lo || x >= hi) continue;
    float lost = 0;
    for (const BodyPart& p : parts) {
      if (!p.comesOff || p.high <= b.min().y || p.low >= b.max().y) continue;
      if (x + p.right <= x0 - kWidthMargin || x + p.left >= x1 + kWidthMargin) continue;
      lost += kLimbCost;
      if (!FallsSafely(walls, x + 0.5f * (p.left + p.right), b.max().z)) lost += kFallenCost;
    }
    plan.Add(s, c, lost > 0 ? lost : kLimbCost);
  }
}

// The finger stays on the screen: x beyond where it can drag the runner are
// out of reach.
void AutoPlayer::MarkReach(float runnerX) {
  LanePlanner& plan = *planner_;
  const float upp = unitsPerPixel_ * kReachShare;
  const float lowest = runnerX - (pointerX_ - kEdge) * upp;
  const float highest = runnerX + (kReferenceWidth - kEdge - pointerX_) * upp;
  for (int s = 1; s <= plan.steps(); ++s) {
    plan.Mark(s, -1e9f, lowest, kOutOfReachCost);
    plan.Mark(s, highest, 1e9f, kOutOfReachCost);
  }
}

void AutoPlayer::Steer() {
  DragMove* drag = engine_.scene().FindFirstActive<DragMove>();
  engine::Transform* runner = drag ? drag->_objectToMove.get() : nullptr;
  if (!runner || runner != runner_.get() || !planner_) return;
  const float x = runner->position().x;
  // How far the last drag moved it, away from the limits that stop it.
  if (std::fabs(lastPush_) >= 2 && x > drag->_xLimits.x + 0.01f && x < drag->_xLimits.y - 0.01f) {
    const float seen = (x - lastRunnerX_) / lastPush_;
    if (seen > 0.2f * kInitialUnitsPerPixel && seen < 5 * kInitialUnitsPerPixel)
      unitsPerPixel_ += 0.3f * (seen - unitsPerPixel_);
  }
  lastRunnerX_ = x;
  lastPush_ = 0;
  MarkCourse(*runner);
  const float fastest = kMaxPixelsPerFrame * unitsPerPixel_ * kReachShare;
  const float next = planner_->Next(x, fastest * static_cast<float>(kFramesPerStep), kMoveCost,
                                    kLeadFrames / static_cast<float>(kFramesPerStep));
  const float want = (next - x) / static_cast<float>(kFramesPerStep);
  const float push = std::clamp(want / unitsPerPixel_, -kMaxPixelsPerFrame, kMaxPixelsPerFrame);
  // AUTOPLAY_DEBUG traces each decision and where the body's parts are.
  if (std::getenv("AUTOPLAY_DEBUG")) {
    std::string parts;
    for (auto* collider : runner->entity().GetComponentsInChildren<engine::Collider>())
      parts += " " + collider->entity().name() + " " + std::to_string(collider->bounds().center.x);
    Trace("steer x " + std::to_string(x) + " next " + std::to_string(next) + parts);
  }
  const float to = std::clamp(pointerX_ + push, kEdge, kReferenceWidth - kEdge);
  if (std::fabs(to - pointerX_) < 0.5f) return;
  lastPush_ = to - pointerX_;
  pointerX_ = to;
  pointer_.MoveTo(pointerX_, kPressY);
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
