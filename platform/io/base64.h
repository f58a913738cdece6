// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks). The decoder is strict: it
// accepts exactly what the encoder produces and refuses anything else (characters outside the
// alphabet, white space, a length that is not a multiple of 4, misplaced padding, non-zero bits
// after the last byte), so one byte sequence has one text form.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/io/bytes.h"
#include "platform/io/status.h"

namespace engine::io {

std::string EncodeBase64(std::span<const std::uint8_t> bytes);

Result<Bytes> DecodeBase64(std::string_view text);

}  // namespace engine::io
