// Log: the framework's diagnostic output. One console line per call: the
// prefix, ": " and the message, written when the call's level is at least
// the global minimum level (0, never changed). The format overload of
// Message replaces {0}, {1}, ... in the joined text (prefix included) with
// its arguments, through the composite-format helper.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/core/composite_format.h"

namespace MIRN::Systems::Utility {

class Log {
 public:
  Log() = delete;

  static void Message(std::string_view message, std::string_view prefix = "", int level = 0);
  // The joined text is a composite format string; {0}, {1}, ... take `args`.
  static void Message(std::string_view message, std::string_view prefix, int level,
                      std::initializer_list<engine::FormatArg> args);
  static void Warning(std::string_view message, std::string_view prefix = "", int level = 0);
  static void Error(std::string_view message, std::string_view prefix = "", int level = 0);
  static void TemporaryCode(int level = 0);

  static int logLevel() { return _logLevel; }

 private:
  static std::string Join(std::string_view prefix, std::string_view message);
  static inline int _logLevel = 0;
};

}  // namespace MIRN::Systems::Utility
