/*
 * Keeps settings and the progress bar in step with the state they show. The switch look and the
 * quality setting share one pattern: on enabling they subscribe to a variable and apply its value
 * at once, and after that each change applies it again. The progress bar polls instead: every
 * update it measures how far the finish is from the level's root and compares that with the
 * distance found when the level was first seen.
 */
#include "game/levels/settings_ui.h"

#include <algorithm>
#include <cmath>

#include "game/obstacles/course.h"
#include "platform/core/reflection.h"

namespace mirn_project_base::mirn_game::Scripts::Levels {

using engine::Callback;

void UI_SwitchLook::Describe(engine::TypeBuilder<UI_SwitchLook>& t) {
  t.Field("_variable", &UI_SwitchLook::_variable, "The setting the switch shows",
          engine::ReferenceRole::Displays);
  t.Field("_image", &UI_SwitchLook::_image, "The switch's background");
  t.Field("_onColor", &UI_SwitchLook::_onColor, "Its colour while on");
  t.Field("_offColor", &UI_SwitchLook::_offColor, "Its colour while off");
}

void UI_SwitchLook::Validate(engine::ContentReport& report) const {
  const std::string where = entity().path();
  if (!_variable) report.Error(where, "UI_SwitchLook needs its \"_variable\"");
  if (!_image) report.Error(where, "UI_SwitchLook needs its \"_image\"");
}

void UI_SwitchLook::OnEnabled() {
  if (auto* v = _variable.get())
    subscriptions().Add(*v, v->onValueChanged, Callback<>::Bind<&UI_SwitchLook::UpdateLook>(this));
  // The subscription alone would wait for the next change, so the present value is shown right
  // away; this also catches a change made while the component was disabled.
  UpdateLook();
}

void UI_SwitchLook::UpdateLook() {
  auto* v = _variable.get();
  if (auto* image = _image.get(); image && v) image->SetColor(v->Value() ? _onColor : _offColor);
}

void QualitySetting::Describe(engine::TypeBuilder<QualitySetting>& t) {
  t.Field("_highQuality", &QualitySetting::_highQuality,
          "The switch: on draws shadows and anti-aliasing");
  t.Field("_quality", &QualitySetting::_quality, "The scene's render quality it sets");
}

void QualitySetting::Validate(engine::ContentReport& report) const {
  const std::string where = entity().path();
  if (!_highQuality) report.Error(where, "QualitySetting needs its \"_highQuality\"");
  if (!_quality) report.Error(where, "QualitySetting needs its \"_quality\"");
}

void QualitySetting::OnEnabled() {
  if (auto* v = _highQuality.get())
    subscriptions().Add(*v, v->onValueChanged, Callback<>::Bind<&QualitySetting::Apply>(this));
  // Applied at once for the same reason: the scene's quality must match the switch before anyone
  // touches it.
  Apply();
}

void QualitySetting::Apply() {
  auto* v = _highQuality.get();
  if (auto* quality = _quality.get(); quality && v) quality->SetHighQuality(v->Value());
}

}  // namespace mirn_project_base::mirn_game::Scripts::Levels

namespace mirn_project_base::mirn_game::Scripts::Levels {

void UI_LevelProgress::Describe(engine::TypeBuilder<UI_LevelProgress>& t) {
  t.Field("_currentLevel", &UI_LevelProgress::_currentLevel, "Reference to the live level");
  t.Field("_slider", &UI_LevelProgress::_slider, "The bar, filled from 0 to 1");
}

void UI_LevelProgress::Validate(engine::ContentReport& report) const {
  const std::string where = entity().path();
  if (!_currentLevel) report.Error(where, "UI_LevelProgress needs its \"_currentLevel\"");
  if (!_slider) report.Error(where, "UI_LevelProgress needs its \"_slider\"");
}

// Gives the distance along world z from the level's root to the end of the course, or false,
// leaving `out` untouched, when either is missing.
bool UI_LevelProgress::FinishOffset(float& out) const {
  engine::Transform* root = level_.get();
  const Obstacles::ObstacleGenerator* course = course_.get();
  if (!root || !course) return false;
  const Obstacles::ObstacleGenerator& g = *course;
  // One segment plus the gap after it. Ten segments of size 4 with gaps of 1 put the finish at
  // local z = 50, which the transform then takes into world space.
  const float pitch = g._segmentSize + g._segmentSpace;
  const engine::Vec3 finish =
      g.transform().TransformPoint({0, 0, static_cast<float>(g._numberOfSegments) * pitch});
  out = std::fabs(finish.z - root->position().z);
  return true;
}

void UI_LevelProgress::OnUpdate() {
  auto* slider = _slider.get();
  auto* reference = _currentLevel.get();
  engine::Transform* root = reference ? reference->thisReference.get() : nullptr;
  if (!slider) return;
  // A changed root means a new level. The course is looked up and its start distance measured in
  // this one frame, so the generator must already be under the root with its segment values set; a
  // later one isn't noticed until the next level.
  if (root != level_.get()) {
    level_ = root;
    course_ = nullptr;
    if (root)
      if (auto courses = root->entity().GetComponentsInChildren<Obstacles::ObstacleGenerator>();
          !courses.empty())
        course_ = courses.front();
    if (!FinishOffset(startDistance_)) startDistance_ = 0;
  }
  float now = 0;
  // Covers a level without a course, a zero distance and a level that has gone since it was
  // measured; the bar is then empty, and the division below is never reached with zero.
  if (!(startDistance_ > 0) || !FinishOffset(now)) {
    slider->SetValueWithoutNotify(0);
    return;
  }
  // From a start distance of 50, a finish now 30 away gives 1 - 30 / 50 = 0.4. Being farther away
  // than at the start would go below 0, so the value is clamped.
  slider->SetValueWithoutNotify(std::clamp(1 - now / startDistance_, 0.0f, 1.0f));
}

}  // namespace mirn_project_base::mirn_game::Scripts::Levels
