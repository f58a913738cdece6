/*
 * Converts between bytes and their hexadecimal text. Parsing checks the length before any digit,
 * so a failure names the first thing wrong and yields no partial bytes.
 */
#include "platform/io/hex.h"

namespace engine::io {
namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Result<Bytes> ParseHex(std::string_view text, std::size_t byteCount, std::string_view name) {
  const std::string expected = std::string(name) + " must be " + std::to_string(byteCount * 2) +
                               " hex digits (" + std::to_string(byteCount) + " bytes)";
  if (text.size() != byteCount * 2) {
    return Result<Bytes>::Failure(expected + ", got " + std::to_string(text.size()));
  }
  Bytes bytes(byteCount);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int value = DigitValue(text[i]);
    if (value < 0) {
      return Result<Bytes>::Failure(expected + ", found a non-digit at position " +
                                    std::to_string(i));
    }
    // The first digit of a pair moves to the high half when the second arrives: "a5" gives 0x0a,
    // then (0x0a << 4) | 5 = 0xa5.
    bytes[i / 2] = static_cast<std::uint8_t>((bytes[i / 2] << 4) | value);
  }
  return bytes;
}

std::string ToHex(std::span<const std::uint8_t> bytes) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    // High half first, the order ParseHex reads, so 0xa5 becomes "a5".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

}  // namespace engine::io
