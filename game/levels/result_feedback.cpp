/*
 * Shows what a hit or a level's result did, through two components that share no state. One
 * answers a failure by raising the flash and slowing the clock, then lets its update fade the
 * flash and restore the speed once their real-time limits pass; a completed level places and plays
 * the confetti in one step. The other listens to the damageables of the live level, spawns a text
 * for each hit that does damage in front of the camera, and moves, fades and removes these texts
 * in its update. Both measure with the unscaled clock, so the slow motion doesn't stretch their
 * own effects.
 */
#include "game/levels/result_feedback.h"

#include <algorithm>

#include "framework/ui/motion_settings.h"
#include "game/damage/damageable.h"
#include "platform/core/reflection.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace mirn_project_base::mirn_game::Scripts::Levels {

using engine::Callback;

void ResultFeedback::Describe(engine::TypeBuilder<ResultFeedback>& t) {
  t.Field("_levelStarted_Event", &ResultFeedback::_levelStarted_Event,
          "Level started: the game's speed is back", engine::ReferenceRole::Hears);
  t.Field("_completed_Event", &ResultFeedback::_completed_Event,
          "The level's result, complete: confetti", engine::ReferenceRole::Hears);
  t.Field("_failed_Event", &ResultFeedback::_failed_Event,
          "The level's result, failed: flash and slow motion", engine::ReferenceRole::Hears);
  t.Field("_flash", &ResultFeedback::_flash, "Screen-covering image flashed at a failure");
  t.Field("_flashAlpha", &ResultFeedback::_flashAlpha, "The flash's opacity at its start");
  t.Field("_flashSeconds", &ResultFeedback::_flashSeconds, "Real seconds the flash fades over");
  t.Field("_slowMotionScale", &ResultFeedback::_slowMotionScale,
          "Share of the game's speed during the slow motion");
  t.Field("_slowMotionSeconds", &ResultFeedback::_slowMotionSeconds,
          "Real seconds the slow motion lasts");
  t.Field("_confetti", &ResultFeedback::_confetti, "Particles burst at a completed level");
}

void ResultFeedback::OnEnabled() {
  subscriptions().Subscribe(_levelStarted_Event.get(),
                            Callback<>::Bind<&ResultFeedback::OnStarted>(this));
  subscriptions().Subscribe(_completed_Event.get(),
                            Callback<>::Bind<&ResultFeedback::OnCompleted>(this));
  subscriptions().Subscribe(_failed_Event.get(), Callback<>::Bind<&ResultFeedback::OnFailed>(this));
  // The image covers the screen, so it is made transparent before any failure, whatever opacity it
  // was set up with.
  SetFlash(0);
}

void ResultFeedback::OnDisabled() {
  // Updates stop with the component, so a slow motion still running has to be ended here or the
  // game would stay slow.
  EndSlowMotion();
  SetFlash(0);
  flashStart_ = -1;
}

bool ResultFeedback::Calm() const {
  return MIRN::Systems::UI::MotionSettings::ReducedIn(scene());
}

// Changes the opacity alone and keeps the image's own colour. Without an image the flash is
// skipped while the slow motion still works.
void ResultFeedback::SetFlash(float alpha) {
  if (auto* flash = _flash.get()) {
    engine::ColorRGBA c = flash->color();
    c.a = alpha;
    flash->SetColor(c);
  }
}

void ResultFeedback::OnStarted() {
  EndSlowMotion();
  // Whatever slowed the clock in the last level, the new one runs at speed.
  engine::Clock& clock = scene().engine().clock();
  // Needed besides `EndSlowMotion`, which does nothing once the slow motion is over. Something
  // that saved the slow speed and put it back later would otherwise carry it into the new level.
  if (clock.timeScale == _slowMotionScale) clock.timeScale = 1;
  SetFlash(0);
  flashStart_ = -1;
}

void ResultFeedback::OnFailed() {
  // Reduced motion is asked when the result arrives; effects already running are left to finish.
  if (Calm()) return;
  engine::Clock& clock = scene().engine().clock();
  const double now = clock.unscaledTime();
  flashStart_ = now;
  SetFlash(_flashAlpha);
  // Slows a clock at normal speed and no other, so a paused game stays paused. A second failure
  // during the slow motion restarts the flash but doesn't extend the slowing. At the defaults, 0.7
  // real seconds pass as about 0.21 seconds of game time.
  if (clock.timeScale == 1 && _slowMotionSeconds > 0) {
    clock.timeScale = _slowMotionScale;
    slowUntil_ = now + _slowMotionSeconds;
  }
}

void ResultFeedback::OnCompleted() {
  if (Calm()) return;
  auto* confetti = _confetti.get();
  const engine::Camera* camera = engine::Camera::Main(scene());
  if (!confetti || !camera) return;
  const engine::Transform& view = camera->transform();
  // Six units ahead of the camera and one and a half above its line of sight, set before playing
  // so that the burst starts where the player is looking.
  confetti->transform().SetPosition(view.position() + view.forward() * 6.0f + view.up() * 1.5f);
  confetti->Play();
}

void ResultFeedback::EndSlowMotion() {
  // Makes repeated calls harmless: disabling, a level start and the update may each ask for the
  // end.
  if (slowUntil_ <= 0) return;
  slowUntil_ = 0;
  engine::Clock& clock = scene().engine().clock();
  // The speed is given back if it is still the one set at the failure. If a pause set it to 0
  // meanwhile, 0 differs from 0.3 and the pause is kept.
  if (clock.timeScale == _slowMotionScale) clock.timeScale = 1;
}

void ResultFeedback::OnUpdate() {
  const double now = scene().engine().clock().unscaledTime();
  if (slowUntil_ > 0 && now >= slowUntil_) EndSlowMotion();
  // Zero is a valid clock time, so a negative start stands for no flash.
  if (flashStart_ >= 0) {
    // A duration of zero counts as finished, which avoids the division. With the defaults, 0.1
    // seconds in gives t = 0.25 and an opacity of 0.75 * 0.55 = 0.4125.
    const double t = _flashSeconds > 0 ? (now - flashStart_) / _flashSeconds : 1;
    SetFlash(static_cast<float>(std::max(0.0, 1 - t)) * _flashAlpha);
    if (t >= 1) flashStart_ = -1;
  }
}

}  // namespace mirn_project_base::mirn_game::Scripts::Levels

namespace mirn_project_base::mirn_game::Scripts::Levels {

void UI_DamageNumbers::Describe(engine::TypeBuilder<UI_DamageNumbers>& t) {
  t.Field("_levelStarted_Event", &UI_DamageNumbers::_levelStarted_Event,
          "Level started: its damageables are listened to", engine::ReferenceRole::Hears);
  t.Field("_currentLevel", &UI_DamageNumbers::_currentLevel, "Reference to the live level");
  t.Field("_textPrefab", &UI_DamageNumbers::_textPrefab,
          "An inactive UI text under this component, copied for each number");
  t.Field("_rise", &UI_DamageNumbers::_rise, "Reference pixels a number rises");
  t.Field("_seconds", &UI_DamageNumbers::_seconds, "Real seconds a number is shown");
}

void UI_DamageNumbers::Validate(engine::ContentReport& report) const {
  const std::string where = entity().path();
  if (!_currentLevel) report.Error(where, "UI_DamageNumbers needs its \"_currentLevel\"");
  if (!_textPrefab) report.Error(where, "UI_DamageNumbers needs its \"_textPrefab\"");
}

void UI_DamageNumbers::OnEnabled() {
  subscriptions().Subscribe(_levelStarted_Event.get(),
                            Callback<>::Bind<&UI_DamageNumbers::OnLevelStarted>(this));
}

// `_currentLevel` has to point to the new level before the event is raised, as it is read once
// here. Numbers still fading from the last level are kept, since they hang under this component
// and not under the level.
void UI_DamageNumbers::OnLevelStarted() {
  targets_.Clear();
  auto* level = _currentLevel.get();
  engine::Transform* root = level ? level->thisReference.get() : nullptr;
  if (!root) return;
  for (auto* target : root->entity().GetComponentsInChildren<Damage::Damageable>(true))
    targets_.Add(*target, target->onHit,
                 engine::Callback<int>{nullptr, target,
                                       [this, target](int damage) { Show(*target, damage); }});
}

void UI_DamageNumbers::Show(const engine::Component& target, int damage) {
  engine::Entity* prefab = _textPrefab.get();
  const engine::Camera* camera = engine::Camera::Main(scene());
  if (!prefab || !camera || damage <= 0) return;
  // Aimed 1.2 units above the target's position, so that the number doesn't start on its origin.
  const engine::Vec3 at =
      camera->WorldToViewportPoint(target.transform().position() + engine::Vec3{0, 1.2f, 0});
  if (at.z <= 0) return;  // behind the camera
  engine::Entity* copy = scene().Instantiate(*prefab, &transform());
  copy->SetActive(true);
  if (auto* text = copy->GetComponent<engine::ui::Text>())
    text->SetText(std::string(1, '-').append(std::to_string(damage)));
  auto* rect = engine::ui::GetRectTransform(*copy);
  // Moves the viewport's origin to its middle and scales it to 1080 by 1920 reference pixels:
  // (0.75, 0.5) becomes (270, 0).
  const engine::Vec2 start{(at.x - 0.5f) * 1080, (at.y - 0.5f) * 1920};
  if (rect) rect->SetAnchoredPosition(start);
  numbers_.push_back({copy, start, scene().engine().clock().unscaledTime()});
}

void UI_DamageNumbers::OnUpdate() {
  if (numbers_.empty()) return;
  const double now = scene().engine().clock().unscaledTime();
  const bool calm = MIRN::Systems::UI::MotionSettings::ReducedIn(scene());
  for (Number& n : numbers_) {
    engine::Entity* e = n.entity.get();
    // A text destroyed elsewhere is passed over here and its entry erased after the loop.
    if (!e) continue;
    const float t = _seconds > 0 ? static_cast<float>((now - n.born) / _seconds) : 1;
    if (t >= 1) {
      scene().Destroy(e);
      n.entity = nullptr;
      continue;
    }
    if (auto* rect = engine::ui::GetRectTransform(*e); rect && !calm)
      rect->SetAnchoredPosition({n.start.x, n.start.y + _rise * t});
    if (auto* text = e->GetComponent<engine::ui::Text>()) {
      engine::ColorRGBA c = text->color();
      // The square keeps the number readable at first and fades it faster later: 0.75 is left at
      // half time. The opacity set on the prefab is replaced.
      c.a = 1 - t * t;
      text->SetColor(c);
    }
  }
  std::erase_if(numbers_, [](const Number& n) { return !n.entity; });
}

}  // namespace mirn_project_base::mirn_game::Scripts::Levels
