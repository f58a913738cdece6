// The four components that drive the play loop on the UI side:
//   UI_Handler         activates the gameplay, level-complete or level-failed
//                      UI state when the matching event is raised;
//   UI_TapToPlay       shows its prompt on level started and hides it on any
//                      press of the input hub;
//   UI_ContinueButton  raises the level counter (when it is given one: a
//                      LevelOutcome raises it as the level completes
//                      instead), spawns the next level and asks for a save;
//   UI_RestartButton   spawns the same level again (no save).
//   UI_LevelNumber     shows the level the player is on, counted from 1
//                      (`_prefix` and the counter + 1).
// Each subscribes while enabled.
#pragma once

#include "framework/core/events.h"
#include "framework/input/custom_input.h"
#include "framework/ui/button_element.h"
#include "framework/ui/text_element.h"
#include "framework/ui/ui_state.h"
#include "framework/variables/typed_variables.h"
#include "game/levels/level_spawner.h"
#include "platform/scene/component.h"

namespace mirn_project_base::mirn_game::Scripts::Levels {

using MIRN::Systems::Core::Events::SimpleEvent;

class UI_Handler : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<UI_Handler>& t);
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<SimpleEvent> _levelStarted_Event;
  engine::Ref<SimpleEvent> _levelComplete_Event;
  engine::Ref<SimpleEvent> _levelFailed_Event;
  engine::Ref<MIRN::Systems::UI::UIState> _gameplay_State;
  engine::Ref<MIRN::Systems::UI::UIState> _levelComplete_State;
  engine::Ref<MIRN::Systems::UI::UIState> _levelFailed_State;

 private:
  void OnLevelStarted();
  void OnLevelComplete();
  void OnLevelFailed();
};

class UI_TapToPlay : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<UI_TapToPlay>& t);
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<SimpleEvent> _levelStartedEvent;
  engine::Ref<MIRN::Systems::Input::CustomInput> _customInput;
  engine::Ref<engine::Entity> _content;

 private:
  void Show();
  void Hide();
};

class UI_ContinueButton : public MIRN::Systems::UI::ButtonElement {
 public:
  static void Describe(engine::TypeBuilder<UI_ContinueButton>& t);
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<MIRN::Systems::Core::ReactiveVariables::IntVariable> _currentLevel;
  engine::Ref<MIRN::Systems::Handlers::LevelSpawner> _levelSpawner;
  engine::Ref<SimpleEvent> _save_Event;

 protected:
  void OnButtonClick() override;

 private:
  bool warnedAtLimit_ = false;
};

class UI_LevelNumber : public MIRN::Systems::UI::TextElement {
 public:
  static void Describe(engine::TypeBuilder<UI_LevelNumber>& t);
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;
  void UpdateText();

  engine::Ref<MIRN::Systems::Core::ReactiveVariables::IntVariable> _currentLevel;
  std::string _prefix = "Level ";
  std::string _prefixKey;  // a string table key for the prefix
};

class UI_RestartButton : public MIRN::Systems::UI::ButtonElement {
 public:
  static void Describe(engine::TypeBuilder<UI_RestartButton>& t);
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<MIRN::Systems::Handlers::LevelSpawner> _levelSpawner;

 protected:
  void OnButtonClick() override;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Levels
