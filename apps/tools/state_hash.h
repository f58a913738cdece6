// The state a run ends in, as one hash: every variable's name and value as
// text, sorted by name, then each UI system's current state. A recorded run
// and its replay end with the same hash when they played the same game.
#pragma once

#include <string>

#include "platform/assets/asset_database.h"

namespace runner {

// The text the hash is taken over, one "NAME=VALUE" line per variable and
// one "ui SYSTEM=STATE" line per UI system ("-" when none is current).
std::string StateText(const engine::AssetDatabase& assets);
// 16 hexadecimal digits (64-bit FNV-1a of StateText).
std::string StateHash(const engine::AssetDatabase& assets);

}  // namespace runner
