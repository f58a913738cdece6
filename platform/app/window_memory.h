// WindowMemory: the window's size and fullscreen state kept from one run to
// the next, in a small file of its own ("window.json" in the data folder,
// beside the saved progress): {"width": 960, "height": 540, "fullscreen": false}.
//
// It is not part of the saved progress on purpose: it belongs to the machine
// and not to the game (the progress has no notion of windows, and a replay or
// a state hash must not depend on how big the window was), it is read before
// the window opens, long before the progress is loaded, and a file that is
// lost or unreadable costs nothing but the default size. Read gives nothing
// for a missing file and for one that is not such an object or whose sizes
// are not whole numbers from kMinSide to kMaxSide (that file is then
// replaced at the next Write); Write replaces the file atomically.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/io/status.h"

namespace engine {

struct WindowPlacement {
  int width = 0;  // window coordinates
  int height = 0;
  bool fullscreen = false;
  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

namespace WindowMemory {
constexpr const char* kFileName = "window.json";
constexpr int kMinSide = 64;
constexpr int kMaxSide = 16384;

std::optional<WindowPlacement> Parse(const std::string& text);
std::string Format(const WindowPlacement& placement);
std::optional<WindowPlacement> Read(const std::filesystem::path& file);
io::Status Write(const std::filesystem::path& file, const WindowPlacement& placement);
}  // namespace WindowMemory

}  // namespace engine
