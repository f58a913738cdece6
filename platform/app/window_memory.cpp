/*
 * Turns a window's size and fullscreen flag into one line of JSON and back. Read checks the file
 * and passes its text to Parse; Write saves what Format makes. Input that cannot be used ends as
 * nullopt, with no reason given.
 */
#include "platform/app/window_memory.h"

#include <nlohmann/json.hpp>

#include "platform/io/files.h"

namespace engine::WindowMemory {
namespace {

std::optional<int> Side(const nlohmann::json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  // Held as 64 bits until the range is checked: cut to int first, 4294968256 would pass as 960.
  const auto value = it->get<int64_t>();
  if (value < kMinSide || value > kMaxSide) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

std::optional<WindowPlacement> Parse(const std::string& text) {
  // The false turns exceptions off; malformed text then gives a discarded value, which is not an
  // object.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  const auto width = Side(j, "width"), height = Side(j, "height");
  if (!width || !height) return std::nullopt;
  WindowPlacement p{*width, *height, false};
  if (auto it = j.find("fullscreen"); it != j.end()) {
    if (!it->is_boolean()) return std::nullopt;
    p.fullscreen = it->get<bool>();
  }
  return p;
}

std::string Format(const WindowPlacement& p) {
  return "{\"width\": " + std::to_string(p.width) + ", \"height\": " + std::to_string(p.height) +
         ", \"fullscreen\": " + (p.fullscreen ? "true" : "false") + "}\n";
}

std::optional<WindowPlacement> Read(const std::filesystem::path& file) {
  // With ec a failure does not throw: file_size then returns the largest uintmax_t, which is over
  // 4096 and so is refused too.
  std::error_code ec;
  // A settings file is a line; anything big is not one of ours.
  if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) > 4096)
    return std::nullopt;
  auto text = io::ReadWholeFile(file);
  if (!text) return std::nullopt;
  return Parse(text.Value());
}

io::Status Write(const std::filesystem::path& file, const WindowPlacement& placement) {
  return io::WriteWholeFileAtomic(file, Format(placement));
}

}  // namespace engine::WindowMemory
