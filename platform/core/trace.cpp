/*
 * Keeps the installed sink and frame source in function-local statics, built on first use, and
 * sends each line through the sink pointer.
 */
#include "platform/core/trace.h"

#include <memory>
#include <string>

namespace engine {
namespace {
std::unique_ptr<std::function<void(std::string_view)>>& Storage() {
  static std::unique_ptr<std::function<void(std::string_view)>> storage;
  return storage;
}
std::function<uint64_t()>& FrameSource() {
  static std::function<uint64_t()> frame;
  return frame;
}
}  // namespace

void Trace::SetSink(std::function<void(std::string_view)> sink) {
  auto& storage = Storage();
  if (sink) {
    storage = std::make_unique<std::function<void(std::string_view)>>(std::move(sink));
    sink_ = storage.get();
  } else {
    // Cleared before the sink is destroyed, so enabled() is already false while its captures go
    // away.
    sink_ = nullptr;
    storage.reset();
  }
}

void Trace::SetFrameSource(std::function<uint64_t()> frame) {
  FrameSource() = std::move(frame);
}

void Trace::Write(std::string_view text) {
  if (!sink_) return;
  // With no frame source installed the number is 0.
  std::string line = "[frame " + std::to_string(FrameSource() ? FrameSource()() : 0) + "] ";
  line.append(text);
  (*sink_)(line);
}

}  // namespace engine
