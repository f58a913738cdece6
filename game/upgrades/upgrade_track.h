// UpgradeSystem<T>: an upgrade track, an ordered table of levels (a value and
// a price each) and the index of the level reached. Upgrade buys the next
// level with the currency variable when it suffices: the currency's
// listeners, then the track's, then the save request. The saved game data
// stores a track as its level index (CurrentLevelIndex, no notification).
// An index assigned outside the table (a save from before the table was
// shortened, a negative one) is clamped to the table, with a warning naming
// the track; an authored starting level outside it is a content error. A
// purchase writes "upgrade TRACK to level K (price P)" to the trace.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/events.h"
#include "framework/core/log.h"
#include "framework/variables/typed_variables.h"
#include "framework/variables/upgrade_system.h"
#include "platform/core/trace.h"

namespace mirn_project_base::mirn_game::Scripts::Upgrades {

using MIRN::Systems::Core::Events::SimpleEvent;
using MIRN::Systems::Core::ReactiveVariables::IntVariable;

template <class T>
struct UpgradeLevel {
  static void Describe(engine::TypeBuilder<UpgradeLevel>& t) {
    t.Field("value", &UpgradeLevel::value, "Value the track gives at this level");
    t.Field("price", &UpgradeLevel::price, "Price of buying this level");
  }
  T value{};
  int price = 0;
};

template <class T>
class UpgradeSystem : public ::UpgradeSystem {
 public:
  static void Describe(engine::TypeBuilder<UpgradeSystem>& t) {
    t.Field("_currencyVariable", &UpgradeSystem::_currencyVariable, "Currency paid with",
            engine::ReferenceRole::Writes);
    t.Field("_currentLevel", &UpgradeSystem::_currentLevel, "Index of the level reached");
    t.Field("_upgradeValues", &UpgradeSystem::_upgradeValues,
            "The levels in order, the first one owned from the start");
    t.Field("_onSave", &UpgradeSystem::_onSave, "Raised after a purchase to save the progress",
            engine::ReferenceRole::Raises);
    t.Method("Upgrade", &UpgradeSystem::Upgrade, "Buys the next level when the currency suffices",
             engine::ReferenceRole::Writes);
    t.Method("ResetValue", &UpgradeSystem::ResetValue, "Goes back to the first level",
             engine::ReferenceRole::Writes);
  }

  T CurrentLevelValue() const {
    const UpgradeLevel<T>* level = LevelAt(_currentLevel);
    return level ? level->value : T{};
  }
  int CurrentLevelPrice() const {
    const UpgradeLevel<T>* level = LevelAt(_currentLevel);
    return level ? level->price : 0;
  }
  int NextLevelPrice() const {
    return MaxLevelReached() ? -1 : _upgradeValues[static_cast<size_t>(NextIndex())].price;
  }
  int LevelsCount() const { return static_cast<int>(_upgradeValues.size()); }
  std::vector<T> AllValues() const {
    std::vector<T> values;
    values.reserve(_upgradeValues.size());
    for (auto& level : _upgradeValues) values.push_back(level.value);
    return values;
  }
  int CurrentLevelIndex() const override { return _currentLevel; }
  // Notifies nobody; an index that names no level is clamped to the table.
  void SetCurrentLevelIndex(int index) override {
    const int last = std::max(LevelsCount() - 1, 0);
    const int clamped = std::clamp(index, 0, last);
    if (clamped != index)
      MIRN::Systems::Utility::Log::Warning("Upgrade track " + name() + " has no level " +
                                           std::to_string(index) + " (" + LevelsText() +
                                           "); it is set to level " + std::to_string(clamped));
    _currentLevel = clamped;
  }
  bool MaxLevelReached() const { return _currentLevel >= LevelsCount() - 1; }
  std::optional<int> LastLevelIndex() const override { return std::max(LevelsCount() - 1, 0); }

  void Upgrade() {
    if (MaxLevelReached()) return;
    int previous = _currentLevel;
    _currentLevel = NextIndex();
    int price = _upgradeValues[static_cast<size_t>(_currentLevel)].price;
    if (_currencyVariable->Value() >= price) {
      if (engine::Trace::enabled())
        engine::Trace::Write("upgrade " + name() + " to level " + std::to_string(_currentLevel) +
                             " (price " + std::to_string(price) + ")");
      _currencyVariable->SetValue(_currencyVariable->Value() - price);
      onValueChanged.Fire();
      _onSave->Invoke();
    } else {
      _currentLevel = previous;
    }
  }

  // The currency paid with; null only in content that failed its checks.
  IntVariable* currency() const { return _currencyVariable.get(); }

  bool CanUpgrade() const {
    return !MaxLevelReached() && _currencyVariable->Value() >= NextLevelPrice();
  }

  void ResetValue() override {
    _currentLevel = 0;
    onValueChanged.Fire();
    _onSave->Invoke();
  }

  void Validate(engine::ContentReport& report) const override {
    if (!_currencyVariable) report.Error(name(), "_currencyVariable is required");
    if (!_onSave) report.Error(name(), "_onSave is required");
    if (_upgradeValues.empty())
      report.Error(name(), "_upgradeValues needs at least one level");
    else if (_currentLevel < 0 || _currentLevel >= LevelsCount())
      report.Error(name(), "_currentLevel " + std::to_string(_currentLevel) + " names no level (" +
                               LevelsText() + ")");
  }

 private:
  std::string LevelsText() const {
    return LevelsCount() == 0 ? std::string("the table is empty")
                              : "levels 0 to " + std::to_string(LevelsCount() - 1);
  }
  int NextIndex() const { return std::max(_currentLevel, -1) + 1; }
  const UpgradeLevel<T>* LevelAt(int index) const {
    if (_upgradeValues.empty()) return nullptr;
    index = std::clamp(index, 0, LevelsCount() - 1);
    return &_upgradeValues[static_cast<size_t>(index)];
  }

  engine::Ref<IntVariable> _currencyVariable;
  int _currentLevel = 0;
  std::vector<UpgradeLevel<T>> _upgradeValues;
  engine::Ref<SimpleEvent> _onSave;
};

class IntUpgradeSystem : public UpgradeSystem<int> {};
class FloatUpgradeSystem : public UpgradeSystem<float> {};

// Registers the tracks, their level records and their on-screen controls
// (upgrade_controls.h), after the variable and UI framework types. Idempotent.
void RegisterUpgradeTypes(engine::TypeRegistry& registry);

}  // namespace mirn_project_base::mirn_game::Scripts::Upgrades
