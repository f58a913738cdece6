// ControlKey: what a key or a game pad's control means to the UI, whichever
// key or control it was. The arrows move (steer, or move the focus in a
// menu); Action runs while held in play and presses the focused button in a
// menu. Back (Escape, a pad's B) is not one of them: it is the event system's
// PressBack.
#pragma once

#include <cstdint>

namespace engine::ui {

enum class ControlKey : uint8_t { Up, Down, Left, Right, Action };

// "up", "down", "left", "right", "action".
const char* ControlKeyName(ControlKey key);

}  // namespace engine::ui
