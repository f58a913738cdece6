/*
 * Builds one text from the condition, message and place, logs it first and then throws it, so the
 * log has it whoever catches the exception.
 */
#include "platform/core/assert.h"

#include <string>

#include "platform/core/console.h"

namespace engine {

void FailAssertion(std::string_view condition, std::string_view message, const char* file,
                   int line) {
  std::string text = "assertion failed: " + std::string(message) + " (" + std::string(condition) +
                     ", " + file + ":" + std::to_string(line) + ")";
  Console::Error(text);
  throw AssertionFailure(text);
}

}  // namespace engine
