// Trace: an optional stream of "what happened" lines for content authors
// (`runner --trace`): "[frame N] event LevelStarted (3 callbacks)".
//
// Off by default; when off, a hook costs one load and a branch
// (`if (Trace::enabled()) ...`), and no text is built. The frame number
// comes from a source the frame loop installs.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace engine {

class Trace {
 public:
  static bool enabled() { return sink_ != nullptr; }
  // Installs the writer of trace lines; null turns tracing off.
  static void SetSink(std::function<void(std::string_view)> sink);
  // Where the frame number comes from (the engine's clock); empty for none.
  static void SetFrameSource(std::function<uint64_t()> frame);
  // Writes "[frame N] " + text.
  static void Write(std::string_view text);

 private:
  static inline std::function<void(std::string_view)>* sink_ = nullptr;
};

}  // namespace engine
