// Hexadecimal text of an exact byte length, as the app's keys and IVs are given in its
// settings. ParseHex accepts upper- and lower-case digits and nothing else (no prefix, no
// blanks); its messages use the setting's name ("key1 must be 32 hex digits (16 bytes), got 30").
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/io/bytes.h"
#include "platform/io/status.h"

namespace engine::io {

Result<Bytes> ParseHex(std::string_view text, std::size_t byteCount, std::string_view name);

// Lower-case digits, two per byte.
std::string ToHex(std::span<const std::uint8_t> bytes);

}  // namespace engine::io
