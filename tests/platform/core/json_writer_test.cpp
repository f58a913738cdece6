/*
 * Checks that the JSON writer escapes strings into plain ASCII and writes nested values without
 * blanks, placing the commas itself.
 */
#include "platform/core/json_writer.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(JsonWriter, EscapesLikeTheSaveFile) {
  // Characters above U+FFFF become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper
  // ten bits give d83d and lower ten de00.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain ~ text", R"("plain ~ text")"},
      {"a\"b\\c/d", R"("a\"b\\c/d")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x01\x1f\x7f", 3), R"("\u0001\u001f\u007f")"},
      {"\xc3\xa9", R"("\u00e9")"},                // é
      {"\xe2\x82\xac", R"("\u20ac")"},            // €
      {"\xf0\x9f\x98\x80", R"("\ud83d\ude00")"},  // an emoji: two UTF-16 units
      {"a\xff"
       "b",
       R"("a\ufffdb")"},            // invalid byte
      {"\xe2\x82", R"("\ufffd")"},  // truncated sequence
  };
  for (auto& c : cases) {
    std::string out;
    JsonWriter::AppendEscaped(out, c.in);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST(JsonWriter, WritesCompactNestedValuesAndShortestFloats) {
  std::string out;
  JsonWriter w(out);
  w.BeginObject();
  w.Key("a");
  w.Int(-3);
  w.Key("f");
  w.Float(0.1f);
  w.Key("list");
  w.BeginArray();
  w.Bool(true);
  w.String("x");
  w.Null();
  w.EndArray();
  // This key follows a closed array, so the writer must still know that the outer object already
  // has members and needs a comma.
  w.Key("o");
  w.BeginObject();
  w.EndObject();
  w.EndObject();
  EXPECT_EQ(out, R"({"a":-3,"f":0.1,"list":[true,"x",null],"o":{}})");
}

}  // namespace
}  // namespace engine
