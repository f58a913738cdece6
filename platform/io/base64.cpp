/*
 * Turns bytes into Base64 text and back. The encoder packs three bytes into a 24-bit group and
 * looks up four 6-bit indices. The decoder maps characters back through a table built from the
 * same alphabet at compile time and feeds the values through a small bit accumulator.
 */
#include "platform/io/base64.h"

#include <array>

namespace engine::io {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kNotInAlphabet = 0xFF;

constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
  std::array<std::uint8_t, 256> table{};
  // Marks all 256 entries first, so "=", white space and non-ASCII bytes are told apart from index
  // 0, which is "A".
  table.fill(kNotInAlphabet);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return table;
}
constexpr std::array<std::uint8_t, 256> kDecodeTable = MakeDecodeTable();

Result<Bytes> Refuse(std::string reason) {
  return Result<Bytes>::Failure("invalid Base64: " + std::move(reason));
}

std::string DescribeCharacter(char c, std::size_t position) {
  const auto byte = static_cast<unsigned char>(c);
  // A space or control character would be hard to see in quotes, so it is shown by number: a space
  // gives "byte 32".
  std::string text = (byte >= 0x21 && byte <= 0x7E) ? "'" + std::string(1, c) + "'"
                                                    : "byte " + std::to_string(byte);
  return text + " at position " + std::to_string(position);
}

}  // namespace

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The bytes 77, 97, 110 form 0x4D616E, whose 6-bit parts 19, 22, 5, 46 give "TWFu".
    const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += kAlphabet[(group >> 6) & 63];
    text += kAlphabet[group & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // Absent bytes count as zero bits: the single byte 77 gives indices 19 and 16, hence "TQ==".
    const std::uint32_t group = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

Result<Bytes> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) {
    return Refuse("length " + std::to_string(text.size()) + " is not a multiple of 4");
  }
  // Padding may only end the last group: "xx==" or "xxx=".
  std::size_t padding = 0;
  // Reading the second-last character is within bounds, because a non-empty text has at least 4
  // characters here.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  const std::size_t dataLength = text.size() - padding;

  Bytes bytes;
  bytes.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int bitCount = 0;
  for (std::size_t i = 0; i < dataLength; ++i) {
    const std::uint8_t value = kDecodeTable[static_cast<unsigned char>(text[i])];
    if (value == kNotInAlphabet) {
      if (text[i] == '=') return Refuse("misplaced padding at position " + std::to_string(i));
      return Refuse("unexpected " + DescribeCharacter(text[i], i));
    }
    bits = (bits << 6) | value;
    bitCount += 6;
    if (bitCount >= 8) {
      bitCount -= 8;
      // For "TQ==" the accumulator holds 19 * 64 + 16 = 1232 with 12 bits; shifting out 4 gives 77
      // and leaves 0. "TR==" would leave 1 and be refused below.
      bytes.push_back(static_cast<std::uint8_t>(bits >> bitCount));
      bits &= (1u << bitCount) - 1;
    }
  }
  // Two or four bits are left over after a padded group; the encoder always writes them as 0.
  if (bits != 0) return Refuse("non-zero bits after the last byte");
  return bytes;
}

}  // namespace engine::io
