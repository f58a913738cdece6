/*
 * Appends JSON to the caller's string as the calls arrive, with no tree in between. Each value and
 * key goes through BeforeValue, which decides on the comma from hasValue_, a stack of open
 * containers, and afterKey_. Nesting is not checked: the caller must pair each Begin with its End
 * and follow each Key with one value.
 */
#include "platform/core/json_writer.h"

#include <charconv>
#include <cmath>

#include "platform/core/json_string.h"
#include "platform/core/utf8.h"

namespace engine {
namespace {
constexpr char kHex[] = "0123456789abcdef";

void AppendUnit(std::string& out, uint32_t unit) {
  char buf[6] = {
      '\\',           'u', kHex[(unit >> 12) & 15], kHex[(unit >> 8) & 15], kHex[(unit >> 4) & 15],
      kHex[unit & 15]};
  out.append(buf, 6);
}

}  // namespace

void JsonWriter::AppendEscaped(std::string& out, std::string_view text) {
  out.push_back('"');
  size_t i = 0;
  while (i < text.size()) {
    // Copy the longest run of characters that need no escape in one go.
    size_t start = i;
    while (i < text.size()) {
      // Unsigned, so bytes of multi-byte UTF-8 are 128 or more and end the run by the upper bound.
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (c < 32 || c > 126 || c == '"' || c == '\\') break;
      ++i;
    }
    if (i > start) out.append(text.data() + start, i - start);
    if (i >= text.size()) break;
    if (const char letter = json::EscapeLetter(text[i])) {
      const char escaped[2] = {'\\', letter};
      out.append(escaped, 2);
      ++i;
      continue;
    }
    // Reached by control characters without a letter, byte 127 and everything beyond ASCII. The
    // loop moves on by the decoded length.
    Utf8Decoded decoded = DecodeUtf8At(text, i);
    i += decoded.length;
    uint32_t cp = decoded.codePoint;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600: the upper ten bits 0x3D give D83D, the lower ten 0x200 give DE00.
      cp -= 0x10000;
      AppendUnit(out, 0xD800 + (cp >> 10));
      AppendUnit(out, 0xDC00 + (cp & 0x3FF));
    } else {
      AppendUnit(out, cp);
    }
  }
  out.push_back('"');
}

void JsonWriter::BeforeValue() {
  // Key has already placed the comma for this pair, so its value takes none.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  // At the top level no container is open and no comma is written.
  if (!hasValue_.empty()) {
    if (hasValue_.back()) out_.push_back(',');
    hasValue_.back() = true;
  }
}

void JsonWriter::BeginObject() {
  BeforeValue();
  out_.push_back('{');
  // Pushed after BeforeValue, so that the comma is decided by the parent container and the new one
  // starts empty.
  hasValue_.push_back(false);
}

void JsonWriter::EndObject() {
  out_.push_back('}');
  hasValue_.pop_back();
}

void JsonWriter::BeginArray() {
  BeforeValue();
  out_.push_back('[');
  hasValue_.push_back(false);
}

void JsonWriter::EndArray() {
  out_.push_back(']');
  hasValue_.pop_back();
}

void JsonWriter::Key(std::string_view key) {
  BeforeValue();
  AppendEscaped(out_, key);
  out_.push_back(':');
  afterKey_ = true;
}

void JsonWriter::String(std::string_view text) {
  BeforeValue();
  AppendEscaped(out_, text);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
}

void JsonWriter::Int(int64_t value) {
  BeforeValue();
  // The longest value, -9223372036854775808, takes 20 characters.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  out_.append(buf, r.ptr);
}

namespace {
// The shortest text that reads back to the same value. JSON has no NaN or
// infinity; they are written as null rather than break the file. Negative zero
// is written "-0.0": JSON readers take "-0" for the integer 0 and drop the sign.
template <class T>
void AppendShortest(std::string& out, T value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (value == 0 && std::signbit(value)) {
    out += "-0.0";
    return;
  }
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}
}  // namespace

// Kept as float, not widened: 0.1f is written 0.1, while as a double it would become
// 0.10000000149011612.
void JsonWriter::Float(float value) {
  BeforeValue();
  AppendShortest(out_, value);
}

void JsonWriter::Double(double value) {
  BeforeValue();
  AppendShortest(out_, value);
}

void JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
}

// The text is appended unchecked, so it must be exactly one complete value; an empty one would
// leave a key or comma with nothing after it.
void JsonWriter::Raw(std::string_view json) {
  BeforeValue();
  out_ += json;
}

}  // namespace engine
