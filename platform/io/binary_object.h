// A small self-describing binary form for storing one object in a file; used for texts.
// Layout (nothing before or after):
//   offset 0   4 bytes  magic "ROBJ"
//   offset 4   1 byte   format version, 0x01
//   offset 5   1 byte   type tag: 0x00 null, 0x01 text (UTF-8); other values are reserved
//   offset 6   8 bytes  payload length n, unsigned little-endian (0 for null)
//   offset 14  n bytes  payload: a text's bytes, no terminator
// Reading gives the text, std::nullopt for an object of another type, or an error for a
// missing file or bad or truncated data. Texts are stored and returned byte for byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/io/status.h"

namespace engine::io {

enum class BinaryObjectTag : std::uint8_t { kNull = 0x00, kText = 0x01 };

std::string EncodeBinaryText(std::string_view text);
Result<std::optional<std::string>> DecodeBinaryObject(std::string_view bytes);

// Written with WriteWholeFileAtomic.
Status WriteBinaryText(const std::filesystem::path& path, std::string_view text);
Result<std::optional<std::string>> ReadBinaryObject(const std::filesystem::path& path);

}  // namespace engine::io
