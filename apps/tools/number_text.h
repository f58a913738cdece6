// Numbers written as text by a person or a file of ours: the whole text must
// be the number, with nothing before or after it.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace runner {

// A whole number from 0 to 2^64 - 1, in decimal.
inline bool ParseWholeNumber(std::string_view text, uint64_t& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// A finite number, such as "12", "-3.5" or "1e3".
inline bool ParseFiniteNumber(std::string_view text, float& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

}  // namespace runner
