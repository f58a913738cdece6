/*
 * Links the level events and the counter to what the player sees, and the buttons back to the
 * spawner. The components never call one another: a button calls SpawnCurrentLevel, the spawner
 * raises its event, and whatever is wired to that event reacts. Handlers look up their references
 * when they run and skip missing ones, so an incomplete setup shows up in Validate and not as a
 * crash in these handlers.
 */
#include "game/levels/level_ui.h"

#include <cstdint>
#include <limits>
#include <string>

#include "framework/core/log.h"
#include "platform/core/reflection.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/strings.h"

namespace mirn_project_base::mirn_game::Scripts::Levels {

using engine::Callback;

namespace {
// Shared by the Validate methods below. The type name is passed as text because only the Component
// base is known here, and the entity's path tells which object needs the field.
void Require(engine::ContentReport& report, const engine::Component& c, bool present,
             const char* type, const char* field) {
  if (!present) report.Error(c.entity().path(), std::string(type) + " needs its \"" + field + "\"");
}
}  // namespace

// UI_Handler -------------------------------------------------------------------

void UI_Handler::Describe(engine::TypeBuilder<UI_Handler>& t) {
  t.Field("_levelStarted_Event", &UI_Handler::_levelStarted_Event,
          "Level started: shows the gameplay state", engine::ReferenceRole::Hears);
  t.Field("_levelComplete_Event", &UI_Handler::_levelComplete_Event,
          "Level complete: shows the level-complete state", engine::ReferenceRole::Hears);
  t.Field("_levelFailed_Event", &UI_Handler::_levelFailed_Event,
          "Level failed: shows the level-failed state", engine::ReferenceRole::Hears);
  t.Field("_gameplay_State", &UI_Handler::_gameplay_State, "UI state while playing",
          engine::ReferenceRole::Opens);
  t.Field("_levelComplete_State", &UI_Handler::_levelComplete_State,
          "UI state after a completed level", engine::ReferenceRole::Opens);
  t.Field("_levelFailed_State", &UI_Handler::_levelFailed_State, "UI state after a failed level",
          engine::ReferenceRole::Opens);
}

// No state is activated on enabling; the first one appears when one of the three events is raised.
void UI_Handler::OnEnabled() {
  subscriptions().Subscribe(_levelStarted_Event.get(),
                            Callback<>::Bind<&UI_Handler::OnLevelStarted>(this));
  subscriptions().Subscribe(_levelComplete_Event.get(),
                            Callback<>::Bind<&UI_Handler::OnLevelComplete>(this));
  subscriptions().Subscribe(_levelFailed_Event.get(),
                            Callback<>::Bind<&UI_Handler::OnLevelFailed>(this));
}

// All six references are required, since a missing state would make its handler do nothing without
// a word.
void UI_Handler::Validate(engine::ContentReport& report) const {
  Require(report, *this, static_cast<bool>(_levelStarted_Event), "UI_Handler",
          "_levelStarted_Event");
  Require(report, *this, static_cast<bool>(_levelComplete_Event), "UI_Handler",
          "_levelComplete_Event");
  Require(report, *this, static_cast<bool>(_levelFailed_Event), "UI_Handler", "_levelFailed_Event");
  Require(report, *this, static_cast<bool>(_gameplay_State), "UI_Handler", "_gameplay_State");
  Require(report, *this, static_cast<bool>(_levelComplete_State), "UI_Handler",
          "_levelComplete_State");
  Require(report, *this, static_cast<bool>(_levelFailed_State), "UI_Handler", "_levelFailed_State");
}

void UI_Handler::OnLevelStarted() {
  if (auto* s = _gameplay_State.get()) s->Activate();
}
// Repeats are not filtered: each raise activates the state again. One result per level has to come
// from the event wired here, as the completed and failed events of LevelOutcome give it.
void UI_Handler::OnLevelComplete() {
  if (auto* s = _levelComplete_State.get()) s->Activate();
}
void UI_Handler::OnLevelFailed() {
  if (auto* s = _levelFailed_State.get()) s->Activate();
}

// UI_TapToPlay -----------------------------------------------------------------

void UI_TapToPlay::Describe(engine::TypeBuilder<UI_TapToPlay>& t) {
  t.Field("_levelStartedEvent", &UI_TapToPlay::_levelStartedEvent,
          "Level started: shows the prompt", engine::ReferenceRole::Hears);
  t.Field("_customInput", &UI_TapToPlay::_customInput, "Input hub whose press hides the prompt");
  t.Field("_content", &UI_TapToPlay::_content, "The prompt shown");
}

// The prompt is not touched on enabling, so it keeps the visibility it has until a level starts or
// a press comes.
void UI_TapToPlay::OnEnabled() {
  subscriptions().Subscribe(_levelStartedEvent.get(), Callback<>::Bind<&UI_TapToPlay::Show>(this));
  // Add takes the hub by reference, so a missing hub has to be tested for first.
  if (auto* hub = _customInput.get())
    subscriptions().Add(*hub, hub->onPointerDown, Callback<>::Bind<&UI_TapToPlay::Hide>(this));
}

void UI_TapToPlay::Validate(engine::ContentReport& report) const {
  Require(report, *this, static_cast<bool>(_levelStartedEvent), "UI_TapToPlay",
          "_levelStartedEvent");
  Require(report, *this, static_cast<bool>(_customInput), "UI_TapToPlay", "_customInput");
  Require(report, *this, static_cast<bool>(_content), "UI_TapToPlay", "_content");
}

void UI_TapToPlay::Show() {
  if (auto* content = _content.get()) content->SetActive(true);
}
// Called for each press while enabled, also in the middle of play; hiding a prompt that is already
// hidden leaves it hidden.
void UI_TapToPlay::Hide() {
  if (auto* content = _content.get()) content->SetActive(false);
}

// UI_ContinueButton ------------------------------------------------------------

void UI_ContinueButton::Describe(engine::TypeBuilder<UI_ContinueButton>& t) {
  t.Field("_currentLevel", &UI_ContinueButton::_currentLevel,
          "Level counter raised on click (leave it out where a LevelOutcome raises it as the "
          "level completes)",
          engine::ReferenceRole::Writes);
  t.Field("_levelSpawner", &UI_ContinueButton::_levelSpawner, "Spawner of the next level");
  t.Field("_save_Event", &UI_ContinueButton::_save_Event, "Raised to save the progress",
          engine::ReferenceRole::Raises);
}

// The counter is not required, because a LevelOutcome may raise it instead. The base class checks
// its own needs first.
void UI_ContinueButton::Validate(engine::ContentReport& report) const {
  ButtonElement::Validate(report);
  Require(report, *this, static_cast<bool>(_levelSpawner), "UI_ContinueButton", "_levelSpawner");
  Require(report, *this, static_cast<bool>(_save_Event), "UI_ContinueButton", "_save_Event");
}

// At the counter's largest value the level counted stays there (the same
// level is played again and the label keeps its number), said once: wrapping
// round would show the player level 1 and a negative counter.
void UI_ContinueButton::OnButtonClick() {
  // The counter must have one writer per completed level. If a LevelOutcome has already raised it
  // from 4 to 5 and this button holds it as well, the click makes it 6 and a level is skipped.
  if (auto* counter = _currentLevel.get()) {
    if (counter->Value() < std::numeric_limits<int>::max()) {
      // Written before the spawn below, because the handler reads its counter there to choose the
      // level. With 5 levels, raising that counter from 4 to 5 gives index 5 % 5 = 0, the first
      // level again.
      counter->SetValue(counter->Value() + 1);
    } else if (!warnedAtLimit_) {
      // Kept per button, so clicking on at the limit does not repeat the warning.
      warnedAtLimit_ = true;
      MIRN::Systems::Utility::Log::Warning("The level counter is at its largest value (" +
                                           std::to_string(counter->Value()) + "); it stays there");
    }
  }
  if (auto* spawner = _levelSpawner.get()) spawner->SpawnCurrentLevel();
  // Asked for on each click, even when the counter stayed where it was or none is wired, and only
  // after the spawn call has returned.
  if (auto* save = _save_Event.get()) save->Invoke();
}

// UI_LevelNumber ---------------------------------------------------------------

void UI_LevelNumber::Describe(engine::TypeBuilder<UI_LevelNumber>& t) {
  t.Field("_currentLevel", &UI_LevelNumber::_currentLevel, "Level counter shown (plus 1)",
          engine::ReferenceRole::Displays);
  t.Field("_prefix", &UI_LevelNumber::_prefix, "Text put before the number");
  t.Field("_prefixKey", &UI_LevelNumber::_prefixKey,
          "A string table key for the prefix, in the player's language");
}

// The text depends on the counter and on the player's language, so a change of either rebuilds it.
// The string table service may be absent, and then only the counter is followed. The direct call
// at the end sets the text at once and catches up with changes made while the component was
// disabled.
void UI_LevelNumber::OnEnabled() {
  if (auto* counter = _currentLevel.get())
    subscriptions().Add(*counter, counter->onValueChanged,
                        Callback<>::Bind<&UI_LevelNumber::UpdateText>(this));
  if (auto* strings = scene().Service<engine::ui::Strings>())
    subscriptions().Add(*strings, strings->onChanged,
                        Callback<>::Bind<&UI_LevelNumber::UpdateText>(this));
  UpdateText();
}

// The prefix and its key are not checked; the counter is the one reference the label cannot do
// without.
void UI_LevelNumber::Validate(engine::ContentReport& report) const {
  TextElement::Validate(report);
  Require(report, *this, static_cast<bool>(_currentLevel), "UI_LevelNumber", "_currentLevel");
}

// The counter is widened before 1 is added, as adding first would overflow at the largest int.
// With "Level " as the prefix, counter 0 reads "Level 1", and 2147483647 is shown as 2147483648.
// Without a counter the text is left as it was.
void UI_LevelNumber::UpdateText() {
  // In 64 bits: the counter's largest value is shown as one more, like any other.
  if (auto* counter = _currentLevel.get())
    SetText(engine::ui::StringFor(scene().Service<engine::ui::Strings>(), _prefixKey, _prefix) +
            std::to_string(static_cast<int64_t>(counter->Value()) + 1));
}

// UI_RestartButton -------------------------------------------------------------

void UI_RestartButton::Describe(engine::TypeBuilder<UI_RestartButton>& t) {
  t.Field("_levelSpawner", &UI_RestartButton::_levelSpawner, "Spawner of the level played again");
}

void UI_RestartButton::Validate(engine::ContentReport& report) const {
  ButtonElement::Validate(report);
  Require(report, *this, static_cast<bool>(_levelSpawner), "UI_RestartButton", "_levelSpawner");
}

// Nothing is written to the counter, so the handler names the same level as long as the counter
// has not changed since the last spawn. After a completion that a LevelOutcome has counted, the
// same call brings up the next level.
void UI_RestartButton::OnButtonClick() {
  if (auto* spawner = _levelSpawner.get()) spawner->SpawnCurrentLevel();
}

}  // namespace mirn_project_base::mirn_game::Scripts::Levels
