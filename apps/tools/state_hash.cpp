/*
 * Flattens the asset database into sorted text and folds that text byte by byte into a 64-bit
 * hash, so the result does not depend on the order in which the database lists its assets.
 */
#include "apps/tools/state_hash.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "framework/ui/ui_state.h"
#include "framework/ui/ui_system.h"
#include "framework/variables/variable.h"

namespace runner {

std::string StateText(const engine::AssetDatabase& assets) {
  using MIRN::Systems::Core::ReactiveVariables::Variable;
  using MIRN::Systems::UI::UISystem;
  std::vector<std::string> lines;
  for (const Variable* variable : assets.FindAll<Variable>())
    lines.push_back(variable->name() + "=" + variable->ValueText());
  // Whole lines are sorted, so variables that share a name still come out in a fixed order, by the
  // text of their values.
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> ui;
  for (const UISystem* system : assets.FindAll<UISystem>()) {
    const auto* state = system->CurrentState.get();
    ui.push_back("ui " + system->name() + "=" + (state ? state->name() : std::string("-")));
  }
  std::sort(ui.begin(), ui.end());
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  for (const auto& line : ui) text += line + "\n";
  return text;
}

std::string StateHash(const engine::AssetDatabase& assets) {
  uint64_t hash = 0xcbf29ce484222325ull;
  // Taking each byte as unsigned keeps values above 0x7f from being sign-extended, which would
  // flip the hash's upper bits.
  for (unsigned char c : StateText(assets)) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return digits;
}

}  // namespace runner
