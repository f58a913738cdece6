// Two settings helpers and the level's progress bar:
//   UI_SwitchLook    colours a settings switch by its variable: `_onColor`
//                    while on, `_offColor` (a dim grey, as a switch that is
//                    off looks) while off; when enabled and on every change.
//   QualitySetting   applies a saved "high quality" switch to the scene's
//                    RenderQuality: on draws shadows and anti-aliasing, off
//                    (for slow devices) neither; when enabled and on every
//                    change.
// Each listens to its variable while enabled.
#pragma once

#include "framework/references/scriptable_reference.h"
#include "framework/variables/typed_variables.h"
#include "platform/core/math.h"
#include "platform/render/render_quality.h"
#include "platform/scene/component.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"

namespace mirn_project_base::mirn_game::Scripts::Obstacles {
class ObstacleGenerator;
}

namespace mirn_project_base::mirn_game::Scripts::Levels {

class UI_SwitchLook : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<UI_SwitchLook>& t);
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;
  void UpdateLook();

  engine::Ref<MIRN::Systems::Core::ReactiveVariables::BoolVariable> _variable;
  engine::Ref<engine::ui::Image> _image;
  engine::ColorRGBA _onColor{0.2f, 0.7f, 0.35f, 1};
  engine::ColorRGBA _offColor{0.32f, 0.32f, 0.36f, 1};
};

class QualitySetting : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<QualitySetting>& t);
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;
  void Apply();

  engine::Ref<MIRN::Systems::Core::ReactiveVariables::BoolVariable> _highQuality;
  engine::Ref<engine::RenderQuality> _quality;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Levels

namespace mirn_project_base::mirn_game::Scripts::Levels {

// UI_LevelProgress: a slider from 0 to 1 showing how far the runner has come
// toward the live level's finish: each frame, one minus the finish's
// distance along z from the level's origin (where the runner runs) over
// that distance when the level started.
class UI_LevelProgress : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<UI_LevelProgress>& t);
  void OnUpdate() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<MIRN::Systems::References::TransformReference> _currentLevel;
  engine::Ref<engine::ui::Slider> _slider;

 private:
  bool FinishOffset(float& out) const;

  engine::Ref<engine::Transform> level_;  // the level the start distance is of
  // Its course, found once when the level changes: a search of the level's
  // tree every frame would cost as much as the course is long.
  engine::Ref<Obstacles::ObstacleGenerator> course_;
  float startDistance_ = 0;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Levels
