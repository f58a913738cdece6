// ENGINE_ASSERT: the one check for programming errors inside the engine (a
// dead Ref dereferenced, a scene without its engine asked for it). A failed
// check logs the condition, the message and the place as an error and throws
// AssertionFailure, so the notification guard around the caller reports it and
// the frame goes on; under a debugger or in tests the throw is the place to
// stop. Bad content and bad files are not programming errors: they are
// reported by the loader, never asserted.
#pragma once

#include <stdexcept>
#include <string_view>

namespace engine {

class AssertionFailure : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

[[noreturn]] void FailAssertion(std::string_view condition, std::string_view message,
                                const char* file, int line);

}  // namespace engine

#define ENGINE_ASSERT(condition, message)                                                 \
  do {                                                                                    \
    if (!(condition)) ::engine::FailAssertion(#condition, (message), __FILE__, __LINE__); \
  } while (false)
