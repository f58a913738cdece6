/*
 * Runs two per-frame routines against a camera: one reports when a collider's box enters or leaves
 * the view, the other turns its entity toward the camera. Each routine starts in OnCreated and is
 * killed in OnDestroyed through the handle kept in between. Both find their camera through the
 * same helper.
 */
#include "game/visibility/visibility.h"

#include "framework/core/events.h"
#include "platform/core/reflection.h"
#include "platform/engine/engine.h"
#include "platform/scene/entity.h"

namespace mirn_project_base::mirn_game::Scripts::Visibility {

namespace {
// The field's camera, or the main camera (kept in the field) when it is empty.
engine::Camera* CameraOf(engine::Ref<engine::Camera>& field, const engine::Scene& scene) {
  // The main camera is looked up only while the field is empty, so a later change of main camera
  // goes unnoticed as long as the field holds one. If none is found, the next call asks again.
  if (!field) field = engine::Camera::Main(scene);
  return field.get();
}
}  // namespace

// VisibilityCheck --------------------------------------------------------------

void VisibilityCheck::Describe(engine::TypeBuilder<VisibilityCheck>&) {}

void VisibilityCheck::OnCreated() {
  _collider = GetComponent<engine::Collider>();
  // In a scene without an engine no routine starts, and no checks run.
  if (engine::Engine* e = scene().engineIfAny())
    routine_ = e->scheduler().Run(CheckRoutine(), engine::Segment::Update, &entity());
}

void VisibilityCheck::OnDestroyed() {
  // The binding only watches the entity; the routine would outlive this.
  if (engine::Engine* e = scene().engineIfAny()) e->scheduler().Kill(routine_);
}

void VisibilityCheck::Validate(engine::ContentReport& report) const {
  if (!GetComponent<engine::Collider>())
    report.Error(entity().path(), "VisibilityCheck needs a collider on its entity");
}

engine::Camera* VisibilityCheck::ThisCamera() {
  return CameraOf(_c, scene());
}

engine::Vec3 VisibilityCheck::RightPos() {
  engine::Camera* c = ThisCamera();
  return c ? c->ViewportToWorldPoint({1.1f, 0.5f, 33}) : engine::Vec3{};
}

engine::Vec3 VisibilityCheck::LeftPos() {
  engine::Camera* c = ThisCamera();
  return c ? c->ViewportToWorldPoint({-1.1f, 0.5f, 33}) : engine::Vec3{};
}

engine::Routine VisibilityCheck::CheckRoutine() {
  for (;;) {
    Check();
    // Hands control back until the next frame; the loop has no exit of its own and ends only when
    // the routine is stopped.
    co_await engine::NextFrame{};
  }
}

// Fires on changes only: the results out, in, in, out give one onBecomeVisible and one
// onBecomeInvisible. As _wasVisible starts false, an entity created in view fires at its first
// check, and one created out of view stays silent.
void VisibilityCheck::Check() {
  engine::Camera* camera = ThisCamera();
  engine::Collider* collider = _collider.get();
  // Without a camera or collider the last known state stands and nothing fires.
  if (!camera || !collider) return;
  _planes = camera->CalculateFrustumPlanes();
  const bool inView = engine::Camera::TestPlanesAABB(_planes, collider->bounds());
  if (inView && !_wasVisible) {
    // Set before firing, so a listener that reads wasVisible() gets the new state.
    _wasVisible = true;
    MIRN::Systems::Utility::CallbackExtensions::Fire(onBecomeVisible);
  } else if (!inView && _wasVisible) {
    _wasVisible = false;
    MIRN::Systems::Utility::CallbackExtensions::Fire(onBecomeInvisible);
  }
}

// LookAtCamera -----------------------------------------------------------------

void LookAtCamera::Describe(engine::TypeBuilder<LookAtCamera>&) {}

void LookAtCamera::OnCreated() {
  if (engine::Engine* e = scene().engineIfAny())
    routine_ = e->scheduler().Run(LookRoutine(), engine::Segment::Update, &entity());
}

void LookAtCamera::OnDestroyed() {
  if (engine::Engine* e = scene().engineIfAny()) e->scheduler().Kill(routine_);
}

engine::Routine LookAtCamera::LookRoutine() {
  for (;;) {
    // With no camera the entity keeps its rotation and the routine tries again next frame.
    if (engine::Camera* camera = CameraOf(_c, scene()))
      transform().LookAt(camera->transform().position(), engine::Vec3::Up());
    co_await engine::NextFrame{};
  }
}

}  // namespace mirn_project_base::mirn_game::Scripts::Visibility
