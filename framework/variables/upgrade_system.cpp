/*
 * Reads and writes a track's level index as decimal text, going through the virtual accessors so
 * that a derived track's own index is used.
 */
#include "framework/variables/upgrade_system.h"

#include "framework/core/events.h"
#include "framework/variables/value_text.h"

using MIRN::Systems::Core::ReactiveVariables::ParseDecimalInt;

bool UpgradeSystem::AcceptsText(std::string_view text) const {
  int index = 0;
  return ParseDecimalInt(text, index);
}

bool UpgradeSystem::WriteFromText(std::string_view text) {
  int index = 0;
  if (!ParseDecimalInt(text, index)) return false;
  SetCurrentLevelIndex(index);
  // Runs after the setter so that the trace and the listeners see the new index.
  TraceWrite();
  MIRN::Systems::Utility::CallbackExtensions::Fire(onValueChanged);
  return true;
}

std::string UpgradeSystem::ValueText() const {
  return std::to_string(CurrentLevelIndex());
}
