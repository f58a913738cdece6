// JsonWriter: a compact, allocation-light JSON writer appending to a string.
//
// No blanks or line breaks. Strings are escaped as the save file expects:
// quote and backslash escaped, \b \f \n \r \t, every other character from
// blank to tilde unchanged, everything else (control characters and every
// character beyond tilde, taken as UTF-16 code units) as \u and four
// lower-case hex digits. Invalid UTF-8 is written as U+FFFD. A slash is not
// escaped. Floats are written in the shortest form that reads back to the
// same float (negative zero as -0.0, which keeps its sign when read). The
// writer inserts commas itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void Key(std::string_view key);
  void String(std::string_view text);
  void Bool(bool value);
  void Int(int64_t value);
  void Float(float value);
  void Double(double value);
  void Null();
  // Inserts already-encoded JSON as one value.
  void Raw(std::string_view json);

  // Appends `text` as a JSON string (with quotes) to `out`.
  static void AppendEscaped(std::string& out, std::string_view text);

 private:
  void BeforeValue();

  std::string& out_;
  // One entry per open container: whether a value was already written in it.
  std::vector<bool> hasValue_;
  bool afterKey_ = false;
};

}  // namespace engine
