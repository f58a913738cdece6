/*
 * Converts variable values to short texts and back, with one overload per value type. The vector
 * overloads build on the float ones: writing joins the parts' texts, while parsing splits the text
 * in ParseFloats and reads each part with ParseFloatPart. Parsers store their result only once the
 * whole text has been accepted, so a caller's value survives a refusal.
 */
#include "framework/variables/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace MIRN::Systems::Core::ReactiveVariables {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Folds only `a`, and only ASCII letters, so `b` must be passed in lower case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

bool ParseFloatPart(std::string_view text, float& value) {
  text = Trim(text);
  // std::from_chars takes a leading minus but no plus, so the plus is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  float parsed = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // The number must use up the whole text, so "1.5x" fails. std::from_chars also reads "inf" and
  // "nan", which the last test refuses.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed))
    return false;
  value = parsed;
  return true;
}

// Splits "(a, b, c)" or "a b c" into exactly `count` float parts.
bool ParseFloats(std::string_view text, float* values, size_t count) {
  text = Trim(text);
  if (!text.empty() && text.front() == '(') {
    // A lone "(" fails here too, since its last character is not ")". The text therefore has at
    // least two characters below and size() - 2 cannot wrap.
    if (text.back() != ')') return false;
    text = text.substr(1, text.size() - 2);
  }
  // Collects the parts so that a failure late in the text leaves `values` untouched. Its size
  // means `count` may be at most 3.
  float parsed[3] = {};
  size_t n = 0;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (IsBlank(text[i]))) ++i;
    if (i >= text.size()) break;
    size_t start = i;
    while (i < text.size() && text[i] != ',' && !IsBlank(text[i])) ++i;
    // The count is tested first, so a surplus part is refused before parsed[n] could go past the
    // end. In "1,,2" the second part is empty, which ParseFloatPart refuses.
    if (n == count || !ParseFloatPart(text.substr(start, i - start), parsed[n])) return false;
    ++n;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i < text.size() && text[i] == ',') {
      ++i;
      // A comma must be followed by another part.
      size_t j = i;
      while (j < text.size() && IsBlank(text[j])) ++j;
      // Without this the loop would just end and "1, 2," would pass as two parts.
      if (j >= text.size()) return false;
    }
  }
  if (n != count) return false;
  for (size_t k = 0; k < count; ++k) values[k] = parsed[k];
  return true;
}

}  // namespace

std::string ToValueText(bool value) {
  return value ? "True" : "False";
}

std::string ToValueText(int value) {
  return std::to_string(value);
}

std::string ToValueText(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[32];
  // The shortest form of a float is well under 32 characters. std::to_chars adds no terminating
  // null, so the string is cut at result.ptr.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string ToValueText(const std::string& value) {
  return value;
}

std::string ToValueText(const engine::Vec2& value) {
  std::string text = "(";
  text.append(ToValueText(value.x)).append(", ").append(ToValueText(value.y)).append(")");
  return text;
}

std::string ToValueText(const engine::Vec3& value) {
  std::string text = "(";
  text.append(ToValueText(value.x)).append(", ").append(ToValueText(value.y)).append(", ");
  text.append(ToValueText(value.z)).append(")");
  return text;
}

bool ParseValueText(std::string_view text, bool& value) {
  text = Trim(text);
  if (EqualsIgnoringCase(text, "true")) {
    value = true;
    return true;
  }
  if (EqualsIgnoringCase(text, "false")) {
    value = false;
    return true;
  }
  return false;
}

bool ParseValueText(std::string_view text, int& value) {
  return ParseDecimalInt(text, value);
}

bool ParseValueText(std::string_view text, float& value) {
  return ParseFloatPart(text, value);
}

bool ParseValueText(std::string_view text, std::string& value) {
  // Not trimmed, unlike the other types: blanks belong to the text, and an empty text is a valid
  // value.
  value = std::string(text);
  return true;
}

bool ParseValueText(std::string_view text, engine::Vec2& value) {
  float parts[2];
  if (!ParseFloats(text, parts, 2)) return false;
  value = {parts[0], parts[1]};
  return true;
}

bool ParseValueText(std::string_view text, engine::Vec3& value) {
  float parts[3];
  if (!ParseFloats(text, parts, 3)) return false;
  value = {parts[0], parts[1], parts[2]};
  return true;
}

bool ParseDecimalInt(std::string_view text, int& value) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Asks for a digit right after the sign, which refuses an empty text, a lone sign, "+-5" and "-
  // 5".
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  uint64_t magnitude = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not. The
  // sign is applied in 64 bits below because that magnitude does not fit an int.
  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  if (magnitude > limit) return false;
  value =
      negative ? static_cast<int>(-static_cast<int64_t>(magnitude)) : static_cast<int>(magnitude);
  return true;
}

}  // namespace MIRN::Systems::Core::ReactiveVariables
