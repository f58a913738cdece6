// UpgradeSystem: the non-generic base of every upgrade track, so that code
// which does not know a track's value type (the saved game data) can
// recognise a track and reach its level index. Here CurrentLevelIndex is a
// plain int of the loaded object, not stored, without side effects; concrete
// tracks override both accessors with their own level index. Writing it
// notifies nobody. WriteFromText sets the index from a decimal text and then
// fires onValueChanged, as loading a saved track does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/variables/variable.h"

class UpgradeSystem : public MIRN::Systems::Core::ReactiveVariables::Variable {
 public:
  static void Describe(engine::TypeBuilder<UpgradeSystem>&) {}

  virtual int CurrentLevelIndex() const { return currentLevelIndex_; }
  virtual void SetCurrentLevelIndex(int index) { currentLevelIndex_ = index; }
  // The highest level the track has; nothing when it does not say.
  virtual std::optional<int> LastLevelIndex() const { return std::nullopt; }

  bool WriteFromText(std::string_view text) override;
  bool AcceptsText(std::string_view text) const override;
  std::string ValueText() const override;

 protected:
  UpgradeSystem() = default;

 private:
  int currentLevelIndex_ = 0;
};
