/*
 * Checks the small binary container that holds one text, first in memory and then through files in
 * a temporary folder. Reading has three outcomes: a text, an empty optional for well-formed data
 * of another type, and an error for damaged data.
 */
#include "platform/io/binary_object.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/io/files.h"
#include "tests/support/temp_folder.h"

namespace engine::io {
namespace {

TEST(BinaryObject, TextHasTheDocumentedLayout) {
  // Four bytes "ROBJ", a version byte, a type byte, the payload length in eight bytes with the
  // lowest first, then the payload: 4 + 1 + 1 + 8 + 2 = 16.
  EXPECT_EQ(EncodeBinaryText("hi"), std::string("ROBJ\x01\x01\x02\0\0\0\0\0\0\0hi", 16));
}

TEST(BinaryObject, WriteThenReadGivesTheTextBackAlsoWhenShorterReplacesLonger) {
  testing::TempFolder folder;
  const std::filesystem::path path = folder / "notes.bin";
  for (const std::string& text :
       {std::string("a longer first text"), std::string("\xC3\xA9t\xC3\xA9"), std::string()}) {
    ASSERT_TRUE(WriteBinaryText(path, text).ok);
    const Result<std::optional<std::string>> read = ReadBinaryObject(path);
    ASSERT_TRUE(read) << read.Message();
    // The payloads shrink from 19 to 5 to 0 bytes, so a leftover tail would show. The empty text
    // must come back as a text, not as an empty optional.
    EXPECT_EQ(read.Value(), text);
  }
}

TEST(BinaryObject, AnotherTypeIsNotAText) {
  EXPECT_EQ(DecodeBinaryObject(std::string("ROBJ\x01\x00\0\0\0\0\0\0\0\0", 14)).Value(),
            std::nullopt);
  EXPECT_EQ(DecodeBinaryObject(std::string("ROBJ\x01\x07\x01\0\0\0\0\0\0\0x", 15)).Value(),
            std::nullopt);
}

TEST(BinaryObject, RefusesBadOrTruncatedData) {
  const std::string text = EncodeBinaryText("hello");
  std::string wrongVersion = text;
  wrongVersion[4] = 2;
  std::string hugeLength = text;
  // Byte 13 is the highest byte of the length, so the header now announces 2^63 + 5 bytes, a
  // negative number if taken as signed.
  hugeLength[13] = '\x80';
  const std::string invalid[] = {
      "",
      "ROBJ",
      text.substr(0, 13),               // cut inside the header
      text.substr(0, text.size() - 1),  // cut inside the payload
      text + "!",                       // trailing byte
      "JSON" + text.substr(4),
      wrongVersion,
      hugeLength,
      std::string("ROBJ\x01\x00\x01\0\0\0\0\0\0\0x", 15),  // null with a payload
  };
  for (const std::string& bytes : invalid) {
    const Result<std::optional<std::string>> decoded = DecodeBinaryObject(bytes);
    EXPECT_FALSE(decoded) << bytes.size() << " bytes";
    EXPECT_FALSE(decoded.Message().empty());
  }
}

TEST(BinaryObject, ReadErrorsNameTheFile) {
  testing::TempFolder folder;
  EXPECT_EQ(ReadBinaryObject(folder / "none.bin").Message(),
            "cannot read " + (folder / "none.bin").string() + ": No such file or directory");
  // Sixteen bytes keep the 14-byte header and 2 of the 5 payload bytes, the numbers the message
  // reports.
  ASSERT_TRUE(WriteWholeFileAtomic(folder / "cut.bin", EncodeBinaryText("hello").substr(0, 16)).ok);
  EXPECT_EQ(ReadBinaryObject(folder / "cut.bin").Message(),
            "cannot read " + (folder / "cut.bin").string() +
                ": truncated binary object: the header announces 5 payload bytes, 2 are present");
}

}  // namespace
}  // namespace engine::io
