/*
 * Parses text in the engine's current culture and performs a few UTF-8 transformations. The
 * optional-returning Try functions do the parsing through NumberParsing and ParseDateTime;
 * TryParse and the plain Parse functions only turn a missing result into 0. Of the
 * transformations, word reversal works on bytes, capitalising decodes just the first code point,
 * and removing diacritics decodes the whole text and normalises it twice with utf8proc.
 */
#include "framework/utility/string_extensions.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "framework/utility/number_parsing.h"
#include "platform/core/culture.h"
#include "platform/core/utf8.h"

namespace MIRN::Systems::Utility::StringExtensions {

using NumberParsing::Status;

// The null test must come first, as the second test reads through the pointer.
bool EmptyOrNull(const char* text) {
  return text == nullptr || *text == '\0';
}
bool EmptyOrNull(const std::string& text) {
  return text.empty();
}
bool EmptyOrNull(std::string_view text) {
  return text.empty();
}
bool EmptyOrNull(const std::optional<std::string>& text) {
  return !text || text->empty();
}

// Invalid and out-of-range text both give an empty result. The int limits are enforced on the
// 64-bit value, so the final cast cannot lose anything.
std::optional<int> TryIntParse(std::string_view valueToParse) {
  int64_t value;
  if (NumberParsing::ParseSigned(valueToParse, engine::CurrentCulture(),
                                 std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                 value) != Status::Ok)
    return std::nullopt;
  return static_cast<int>(value);
}

std::optional<int64_t> TryLongParse(std::string_view valueToParse) {
  int64_t value;
  if (NumberParsing::ParseSigned(valueToParse, engine::CurrentCulture(),
                                 std::numeric_limits<int64_t>::min(),
                                 std::numeric_limits<int64_t>::max(), value) != Status::Ok)
    return std::nullopt;
  return value;
}

std::optional<float> TryFloatParse(std::string_view valueToParse) {
  float value;
  if (NumberParsing::ParseFloat(valueToParse, engine::CurrentCulture(), value) != Status::Ok)
    return std::nullopt;
  return value;
}

std::optional<double> TryDoubleParse(std::string_view valueToParse) {
  double value;
  if (NumberParsing::ParseDouble(valueToParse, engine::CurrentCulture(), value) != Status::Ok)
    return std::nullopt;
  return value;
}

std::optional<DateTime> TryDateTimeParse(std::string_view valueToParse) {
  return ParseDateTime(valueToParse);
}

// returnValue is overwritten even on failure, so a default placed there beforehand is lost.
bool TryParse(std::string_view valueToParse, double& returnValue) {
  const auto parsed = TryDoubleParse(valueToParse);
  returnValue = parsed.value_or(0);
  return parsed.has_value();
}

bool TryParse(std::string_view valueToParse, float& returnValue) {
  const auto parsed = TryFloatParse(valueToParse);
  returnValue = parsed.value_or(0);
  return parsed.has_value();
}

bool TryParse(std::string_view valueToParse, int& returnValue) {
  const auto parsed = TryIntParse(valueToParse);
  returnValue = parsed.value_or(0);
  return parsed.has_value();
}

// A failed parse looks the same as the text "0"; use TryIntParse where the difference matters.
int IntParse(std::string_view val) {
  return TryIntParse(val).value_or(0);
}
float FloatParse(std::string_view val) {
  return TryFloatParse(val).value_or(0);
}
double DoubleParse(std::string_view val) {
  return TryDoubleParse(val).value_or(0);
}

std::string ReversedWords(std::string_view str) {
  std::vector<std::string_view> pieces;
  for (size_t start = 0;;) {
    const size_t blank = str.find(' ', start);
    // At the last piece blank is npos; the count is then huge and substr cuts it at the end of the
    // text.
    pieces.push_back(str.substr(start, blank - start));
    if (blank == std::string_view::npos) break;
    start = blank + 1;
  }
  std::string out;
  // Exact size: n blanks give n + 1 pieces, which are joined by n blanks again.
  out.reserve(str.size());
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
    if (it != pieces.rbegin()) out += ' ';
    out += *it;
  }
  return out;
}

std::string FirstLetterToUpperCase(std::string_view s) {
  if (s.empty()) throw std::invalid_argument("There is no first letter");
  const engine::Utf8Decoded first = engine::DecodeUtf8At(s, 0);
  char32_t c = first.codePoint;
  // utf8proc maps ß to ẞ (U+1E9E); the simple case mapping keeps ß.
  if (c <= 0xFFFF && c != 0xDF) {
    const auto upper = static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
    // utf8proc_toupper returns its argument when there is no upper case, so digits and punctuation
    // pass through unchanged.
    if (upper <= 0xFFFF) c = upper;
  }
  std::string out;
  // The new first character may need more bytes than the old one: a single ill-formed byte becomes
  // U+FFFD, which takes three.
  out.reserve(s.size() + 3);
  engine::AppendUtf8(out, c);
  // Skips the bytes the first character took in the source, which can differ from the bytes just
  // written: "ı" takes two, its upper case "I" one.
  out.append(s.substr(first.length));
  return out;
}

std::string FirstLetterToUpperCase(const char* s) {
  // Must precede the conversion, because building a string_view from a null pointer is undefined.
  if (s == nullptr) throw std::invalid_argument("There is no first letter");
  return FirstLetterToUpperCase(std::string_view(s));
}

namespace {

// utf8proc_map allocates its result with malloc, so it has to be released with free and not
// delete.
struct FreeDeleter {
  void operator()(utf8proc_uint8_t* p) const { std::free(p); }
};

// Runs utf8proc on well-formed UTF-8 with the given normalisation options.
std::string Normalize(const std::string& text, int options) {
  utf8proc_uint8_t* raw = nullptr;
  const utf8proc_ssize_t length = utf8proc_map(
      reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
      static_cast<utf8proc_ssize_t>(text.size()), &raw, static_cast<utf8proc_option_t>(options));
  // Ownership is taken before the error check, so the buffer is freed on every way out, including
  // the throws.
  std::unique_ptr<utf8proc_uint8_t, FreeDeleter> owned(raw);
  // A negative length is an utf8proc error code, not a size.
  if (length < 0) {
    if (length == UTF8PROC_ERROR_NOMEM) throw std::bad_alloc();
    throw std::runtime_error(std::string("Unicode normalisation failed: ") +
                             utf8proc_errmsg(length));
  }
  return std::string(reinterpret_cast<const char*>(raw), static_cast<size_t>(length));
}

}  // namespace

std::string RemoveDiacritics(std::string_view text) {
  if (text.empty()) return {};
  // Re-encoding first makes the text well-formed for utf8proc.
  const std::string decomposed =
      Normalize(engine::EncodeUtf8(engine::DecodeUtf8(text)), UTF8PROC_STABLE | UTF8PROC_DECOMPOSE);
  std::u32string kept = engine::DecodeUtf8(decomposed);
  // The category test works only on decomposed text: "é" as one code point is a letter, but split
  // into "e" and U+0301 its accent is a mark of its own and can be dropped.
  std::erase_if(kept, [](char32_t c) {
    return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_MN;
  });
  // Composing again rejoins what decomposition split but the filter kept, such as Hangul
  // syllables.
  return Normalize(engine::EncodeUtf8(kept), UTF8PROC_STABLE | UTF8PROC_COMPOSE);
}

}  // namespace MIRN::Systems::Utility::StringExtensions
