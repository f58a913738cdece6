/*
 * Builds and parses a fixed 14-byte header followed by a payload that must fill the rest of the
 * input exactly. Writing puts header and text together and hands them to the atomic file writer;
 * reading loads the whole file and then decodes it in memory, so the decoder can check the
 * announced length against the bytes present.
 */
#include "platform/io/binary_object.h"

#include "platform/io/files.h"

namespace engine::io {
namespace {

constexpr std::string_view kMagic = "ROBJ";
constexpr std::uint8_t kVersion = 0x01;
constexpr std::size_t kHeaderSize = 14;

using ObjectResult = Result<std::optional<std::string>>;

std::string Header(BinaryObjectTag tag, std::uint64_t length) {
  std::string header(kMagic);
  header += static_cast<char>(kVersion);
  header += static_cast<char>(tag);
  // Shifting fixes the byte order whatever the machine uses: length 300 is stored as 2C 01 and six
  // zero bytes.
  for (int i = 0; i < 8; ++i) header += static_cast<char>((length >> (8 * i)) & 0xFF);
  return header;
}

}  // namespace

std::string EncodeBinaryText(std::string_view text) {
  std::string bytes = Header(BinaryObjectTag::kText, text.size());
  bytes += text;
  return bytes;
}

ObjectResult DecodeBinaryObject(std::string_view bytes) {
  if (bytes.size() < kHeaderSize) {
    // Input that is a beginning of the magic, such as "RO" or nothing at all, is reported as cut
    // short; other short input is a foreign format.
    if (kMagic.starts_with(bytes.substr(0, kMagic.size()))) {
      return ObjectResult::Failure("truncated binary object: " + std::to_string(bytes.size()) +
                                   " bytes, the header alone needs 14");
    }
    return ObjectResult::Failure("not a binary object (no \"ROBJ\" header)");
  }
  if (!bytes.starts_with(kMagic)) {
    return ObjectResult::Failure("not a binary object (no \"ROBJ\" header)");
  }
  const auto version = static_cast<std::uint8_t>(bytes[4]);
  if (version != kVersion) {
    return ObjectResult::Failure("unsupported binary object version " + std::to_string(version));
  }
  const auto tag = static_cast<std::uint8_t>(bytes[5]);
  std::uint64_t length = 0;
  for (int i = 7; i >= 0; --i) length = (length << 8) | static_cast<std::uint8_t>(bytes[6 + i]);

  // Cannot wrap, since the size is at least 14 here. Comparing the length with this, instead of
  // adding 14 to it, keeps a huge announced length from overflowing.
  const std::uint64_t stored = bytes.size() - kHeaderSize;
  if (length > stored) {
    return ObjectResult::Failure("truncated binary object: the header announces " +
                                 std::to_string(length) + " payload bytes, " +
                                 std::to_string(stored) + " are present");
  }
  if (length < stored) {
    return ObjectResult::Failure("bad binary object: " + std::to_string(stored - length) +
                                 " bytes after the payload");
  }
  if (tag == static_cast<std::uint8_t>(BinaryObjectTag::kNull) && length != 0) {
    return ObjectResult::Failure("bad binary object: a null object with a payload");
  }
  // Comes after the length checks, so an object of another type must also be complete before it
  // yields nullopt.
  if (tag != static_cast<std::uint8_t>(BinaryObjectTag::kText)) return ObjectResult(std::nullopt);
  return std::optional<std::string>(bytes.substr(kHeaderSize));
}

Status WriteBinaryText(const std::filesystem::path& path, std::string_view text) {
  return WriteWholeFileAtomic(path, EncodeBinaryText(text));
}

ObjectResult ReadBinaryObject(const std::filesystem::path& path) {
  Result<std::string> content = ReadWholeFile(path);
  if (!content) return content.ToStatus();
  ObjectResult object = DecodeBinaryObject(content.Value());
  // The decoder knows no path, so it is added here; a failed read is passed on as it is.
  if (!object)
    return ObjectResult::Failure("cannot read " + path.string() + ": " + object.Message());
  return object;
}

}  // namespace engine::io
