/*
 * Writes diagnostic lines to the engine console. Each call compares its level with the shared
 * minimum before building any text, so a dropped message costs no string work.
 */
#include "framework/core/log.h"

#include <span>

#include "platform/core/console.h"

namespace MIRN::Systems::Utility {

// An empty prefix still leaves the separator: "" and "Start event invoked" give ": Start event
// invoked".
std::string Log::Join(std::string_view prefix, std::string_view message) {
  std::string line;
  line.reserve(prefix.size() + 2 + message.size());
  line.append(prefix).append(": ").append(message);
  return line;
}

void Log::Message(std::string_view message, std::string_view prefix, int level) {
  if (_logLevel > level) return;
  engine::Console::Info(Join(prefix, message));
}

void Log::Message(std::string_view message, std::string_view prefix, int level,
                  std::initializer_list<engine::FormatArg> args) {
  if (_logLevel > level) return;
  engine::Console::Info(engine::Format(
      Join(prefix, message), std::span<const engine::FormatArg>(args.begin(), args.size())));
}

void Log::Warning(std::string_view message, std::string_view prefix, int level) {
  if (_logLevel > level) return;
  engine::Console::Warning(Join(prefix, message));
}

void Log::Error(std::string_view message, std::string_view prefix, int level) {
  if (_logLevel > level) return;
  engine::Console::Error(Join(prefix, message));
}

// Gated twice: a level of -1 stops here because 0 > -1, while level 0 passes and Message then
// writes at level 0.
void Log::TemporaryCode(int level) {
  if (_logLevel > level) return;
  Message("This feature is still Work in Progress!", "", 0);
}

}  // namespace MIRN::Systems::Utility
