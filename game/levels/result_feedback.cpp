#include "game/levels/result_feedback.h"

#include <algorithm>

#include "platform/core/reflection.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"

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
  SetFlash(0);
}

void ResultFeedback::OnDisabled() {
  EndSlowMotion();
  SetFlash(0);
  flashStart_ = -1;
}

bool ResultFeedback::Calm() const {
  return scene().engine().motion().reduced();
}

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
  if (clock.timeScale == _slowMotionScale) clock.timeScale = 1;
  SetFlash(0);
  flashStart_ = -1;
}

void ResultFeedback::OnFailed() {
  if (Calm()) return;
  engine::Clock& clock = scene().engine().clock();
  const double now = clock.unscaledTime();
  flashStart_ = now;
  SetFlash(_flashAlpha);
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
  confetti->transform().SetPosition(view.position() + view.forward() * 6.0f + view.up() * 1.5f);
  confetti->Play();
}

void ResultFeedback::EndSlowMotion() {
  if (slowUntil_ <= 0) return;
  slowUntil_ = 0;
  engine::Clock& clock = scene().engine().clock();
  if (clock.timeScale == _slowMotionScale) clock.timeScale = 1;
}

void ResultFeedback::OnUpdate() {
  const double now = scene().engine().clock().unscaledTime();
  if (slowUntil_ > 0 && now >= slowUntil_) EndSlowMotion();
  if (flashStart_ >= 0) {
    const double t = _flashSeconds > 0 ? (now - flashStart_) / _flashSeconds : 1;
    SetFlash(static_cast<float>(std::max(0.0, 1 - t)) * _flashAlpha);
    if (t >= 1) flashStart_ = -1;
  }
}

}  // namespace mirn_project_base::mirn_game::Scripts::Levels
