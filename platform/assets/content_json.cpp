/*
 * Turns a content file's text into a Json tree, or into one fault with its byte offset, JSON
 * pointer and message. ParseContentJson gives a recursive-descent Reader an arena to build in and
 * hands tree and arena to the ContentDocument together, only when the whole text was accepted. The
 * Reader moves one cursor over the text and keeps the path of open members and items, from which a
 * fault's pointer is made. LocatePointer runs the same Reader without an arena: it walks an
 * accepted text along such a pointer and builds nothing. PositionOf then turns an offset into a
 * line and column.
 */
#include "platform/assets/content_json.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "platform/core/json_string.h"
#include "platform/core/message_text.h"
#include "platform/core/utf8.h"

namespace engine {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
// Just the four whitespace bytes of JSON's grammar; std::isspace would also take vertical tab and
// form feed.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Length of the well-formed UTF-8 sequence of two to four bytes at `p`, or 0.
size_t Utf8SequenceLength(std::string_view text, size_t p) {
  // Past the end this gives 0, which no tail range holds, so a sequence cut off by the end of the
  // text counts as ill-formed.
  auto at = [&](size_t i) -> unsigned {
    return p + i < text.size() ? static_cast<unsigned char>(text[p + i]) : 0u;
  };
  auto tail = [&](size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
    return at(i) >= lo && at(i) <= hi;
  };
  const unsigned b = at(0);
  // Lead bytes 0xC0 and 0xC1 could only start overlong forms of ASCII, so they fall through to 0.
  if (b >= 0xC2 && b <= 0xDF) return tail(1) ? 2 : 0;
  // After 0xE0 a second byte below 0xA0 would be an overlong form of a two-byte character. 0xF0
  // has the same rule below, with 0x90 as its limit.
  if (b == 0xE0) return tail(1, 0xA0) && tail(2) ? 3 : 0;
  if (b == 0xED) return tail(1, 0x80, 0x9F) && tail(2) ? 3 : 0;  // no surrogates
  if (b >= 0xE1 && b <= 0xEF) return tail(1) && tail(2) ? 3 : 0;
  if (b == 0xF0) return tail(1, 0x90) && tail(2) && tail(3) ? 4 : 0;
  if (b >= 0xF1 && b <= 0xF3) return tail(1) && tail(2) && tail(3) ? 4 : 0;
  // 0xF4 0x8F is the last allowed start: a higher second byte would pass U+10FFFF.
  if (b == 0xF4) return tail(1, 0x80, 0x8F) && tail(2) && tail(3) ? 4 : 0;
  return 0;
}

// Reads (or, for LocatePointer, skips) JSON values of one text. Faults
// throw Failure after filling `error`.
class Reader {
 public:
  // Carries nothing: Fail puts the details in error_ before it throws, and the two public entry
  // points catch it.
  struct Failure {};

  // `arena`: where the tree being parsed lives (null when only locating);
  // it adopts the tree's strings whose text is on the heap.
  Reader(std::string_view text, int maxDepth, JsonArena* arena = nullptr)
      : text_(text), maxDepth_(maxDepth), arena_(arena) {}

  std::optional<JsonSyntaxError> ParseDocument(Json& out) {
    try {
      SkipSpace();
      ParseValue(out, 0);
      SkipSpace();
      // A second value or stray bytes after the first are a fault, so "1 2" is refused at offset
      // 2.
      if (pos_ < text_.size()) Unexpected("after the end of the JSON value");
    } catch (const Failure&) {
      return std::move(error_);
    }
    return std::nullopt;
  }

  size_t Locate(std::string_view pointer) {
    try {
      SkipSpace();
      size_t start = 0;
      // `start` stands on the '/' before the current segment. For "/assets/3" the first pass
      // enters "assets" and sets start to 7, the second enters "3" and sets it to 9, the end. An
      // empty pointer makes no pass and gives the root value.
      while (start < pointer.size()) {
        size_t slash = pointer.find('/', start + 1);
        if (slash == std::string_view::npos) slash = pointer.size();
        if (!Enter(UnescapePointerSegment(pointer.substr(start + 1, slash - start - 1)))) break;
        start = slash;
      }
    } catch (const Failure&) {
    }
    return pos_;
  }

 private:
  // The key is borrowed, not copied: it has to stay alive and in place while its step is on path_.
  struct PathStep {
    const std::string* key;  // null for a list item
    size_t index;
  };

  // Builds the pointer from path_ before throwing, while the borrowed keys still exist. Key "a/b"
  // followed by item 2 gives "/a~1b/2", the form LocatePointer reads back.
  [[noreturn]] void Fail(size_t at, std::string message) {
    std::string pointer;
    for (auto& step : path_) {
      pointer += '/';
      if (!step.key) {
        pointer += std::to_string(step.index);
        continue;
      }
      for (char c : *step.key) pointer += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    }
    error_ = JsonSyntaxError{at, std::move(pointer), std::move(message)};
    throw Failure{};
  }

  // Reports the byte at pos_, trying the more telling messages first; `where` completes only the
  // general ones. pos_ must therefore be on the offending byte when this is called.
  [[noreturn]] void Unexpected(const char* where) {
    if (pos_ >= text_.size()) Fail(pos_, std::string("unexpected end of the text ") + where);
    const auto c = static_cast<unsigned char>(text_[pos_]);
    if (c == 0) Fail(pos_, "a NUL byte (content files are text)");
    // The two slips of authors used to JavaScript or JSON5, named as such.
    if (c == '/' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == '/' || text_[pos_ + 1] == '*'))
      Fail(pos_, "a comment: JSON has no comments (a \"reason\" or \"lint\" member can say why)");
    if (c == ']' || c == '}') {
      // Looks back over whitespace for a comma, so the fault points at what has to go: in "[1, ]"
      // the cursor is at offset 4, the fault at 2.
      size_t before = pos_;
      while (before > 0 && IsSpace(text_[before - 1])) --before;
      if (before > 0 && text_[before - 1] == ',')
        Fail(before - 1, std::string("a trailing comma before '") + static_cast<char>(c) +
                             "': JSON allows none (remove the ',')");
    }
    // Bytes outside printable ASCII are shown in hex, so the message itself stays plain text.
    char shown[32];
    if (c >= 0x20 && c < 0x7F)
      std::snprintf(shown, sizeof shown, "'%c'", c);
    else
      std::snprintf(shown, sizeof shown, "byte 0x%02X", c);
    Fail(pos_, std::string("unexpected ") + shown + " " + where);
  }

  // The tree's nodes are never destroyed, so a string with its text on the heap must be made known
  // to the arena. Pass the string where it stays in the tree, not a temporary.
  void Adopt(const std::string& text) {
    if (arena_) arena_->Adopt(text);
  }

  void SkipSpace() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
  }
  bool At(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
  void Expect(char c, const char* where) {
    if (!At(c)) Unexpected(where);
    ++pos_;
  }

  // Chooses by the first byte and consumes nothing itself. Callers skip whitespace first, and
  // `depth` is the number of containers already open around the value.
  void ParseValue(Json& out, int depth) {
    if (pos_ >= text_.size()) Unexpected("where a value was expected");
    switch (text_[pos_]) {
      case '{':
        return ParseObject(out, depth);
      case '[':
        return ParseArray(out, depth);
      case '"':
        out = ParseString();
        Adopt(out.get_ref<const std::string&>());
        return;
      case 't':
        return ParseLiteral(out, "true", Json(true));
      case 'f':
        return ParseLiteral(out, "false", Json(false));
      case 'n':
        return ParseLiteral(out, "null", Json(nullptr));
      default:
        if (text_[pos_] == '-' || IsDigit(text_[pos_])) return ParseNumber(out);
        Unexpected("where a value was expected");
    }
  }

  // The root has depth 0, so a limit of 2 accepts "[[1]]" and refuses the third '[' of "[[[". The
  // limit also bounds the recursion of ParseValue. The check comes before the cursor moves, so the
  // fault points at the bracket.
  void EnterContainer(int depth) {
    if (depth >= maxDepth_)
      Fail(pos_, "nesting deeper than " + std::to_string(maxDepth_) + " levels");
    ++pos_;
    SkipSpace();
  }

  // Members and items are parsed in place, where they stay: a value of the
  // arena's tree is never moved or destroyed once made.
  void ParseObject(Json& out, int depth) {
    EnterContainer(depth);
    out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    if (At('}')) {
      ++pos_;
      return;
    }
    while (true) {
      // Also reached after a comma, so "{"a":1,}" ends here and Unexpected names the trailing
      // comma.
      if (!At('"')) Unexpected("where a key (a text in double quotes) was expected");
      const size_t keyAt = pos_;
      std::string key = ParseString();
      // try_emplace leaves `key` alone when it is there already.
      auto [member, added] = members.try_emplace(std::move(key));
      if (!added) {
        // The step points at the local `key`, which lives until Fail has built the pointer; the
        // fault's offset is that of the second key.
        path_.push_back({&key, 0});
        Fail(keyAt, "duplicate key " + QuoteName(key) + " (each key may appear once in an object)");
      }
      Adopt(member->first);
      SkipSpace();
      Expect(':', "after a key (expected ':')");
      SkipSpace();
      // Popped only after the value was read: on a fault the step stays, and Fail finds the full
      // path.
      path_.push_back({&member->first, 0});
      ParseValue(member->second, depth + 1);
      path_.pop_back();
      SkipSpace();
      if (At(',')) {
        ++pos_;
        SkipSpace();
        continue;
      }
      Expect('}', "in an object (expected ',' or '}')");
      return;
    }
  }

  void ParseArray(Json& out, int depth) {
    EnterContainer(depth);
    out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    if (At(']')) {
      ++pos_;
      return;
    }
    while (true) {
      // The size before the item is added is the item's own index, counted from 0.
      path_.push_back({nullptr, items.size()});
      items.emplace_back();
      ParseValue(items.back(), depth + 1);
      path_.pop_back();
      SkipSpace();
      if (At(',')) {
        ++pos_;
        SkipSpace();
        continue;
      }
      Expect(']', "in a list (expected ',' or ']')");
      return;
    }
  }

  // What follows the word is left to the caller: in "[truex]" the literal is read and the 'x' is
  // refused where ',' or ']' was expected.
  void ParseLiteral(Json& out, std::string_view word, Json value) {
    if (text_.substr(pos_, word.size()) != word) Unexpected("where a value was expected");
    pos_ += word.size();
    out = std::move(value);
  }

  void ParseEscape(std::string& out) {
    const size_t at = pos_;
    ++pos_;  // the backslash
    if (pos_ >= text_.size()) Unexpected("in an escape");
    const char c = text_[pos_++];
    if (const char plain = json::UnescapedLetter(c)) {
      out += plain;
      return;
    }
    if (c != 'u') {
      // Back onto the letter, so that Unexpected shows it and not the byte after it.
      --pos_;
      Unexpected("after a backslash (expected one of \" \\ / b f n r t u)");
    }
    const json::UnicodeEscape u = json::DecodeUnicodeEscape(text_.substr(pos_));
    switch (u.result) {
      case json::UnicodeEscape::Result::Ok:
        break;
      case json::UnicodeEscape::Result::BadDigit:
        // Moves up to the digit at fault, or to the end of the text if the escape is cut short
        // there.
        pos_ += u.length;
        Unexpected(pos_ >= text_.size() ? "in a \\u escape"
                                        : "in a \\u escape (expected four hex digits)");
      case json::UnicodeEscape::Result::LoneLowSurrogate:
        Fail(at, "a lone low surrogate in a text");
      case json::UnicodeEscape::Result::LoneHighSurrogate:
        Fail(at, "a lone high surrogate in a text");
    }
    if (u.codePoint == 0) Fail(at, "\\u0000 (a NUL character) in a text");
    pos_ += u.length;
    AppendUtf8(out, u.codePoint);
  }

  // Starts on the opening quote and leaves the cursor after the closing one. Used for keys and
  // values, and by Enter, so keys are compared with their escapes undone.
  std::string ParseString() {
    const size_t open = pos_++;
    std::string out;
    while (true) {
      // A run of plain characters is appended at once.
      const size_t run = pos_;
      while (pos_ < text_.size()) {
        const auto c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++pos_;
      }
      out.append(text_.substr(run, pos_ - run));
      // Reported at the opening quote, as the end of the text would not tell which text was left
      // open.
      if (pos_ >= text_.size()) Fail(open, "a text that is not closed (no ending '\"')");
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (c == '\\') {
        ParseEscape(out);
      } else if (c == 0) {
        Fail(pos_, "a NUL byte in a text");
      } else if (c < 0x20) {
        Fail(pos_, "a raw control character in a text (write it as an escape such as \\n)");
      } else {
        // Multi-byte characters are checked and copied whole; one bad byte refuses the text, and
        // nothing is replaced.
        const size_t length = Utf8SequenceLength(text_, pos_);
        if (length == 0) Fail(pos_, "ill-formed UTF-8 in a text");
        out.append(text_.substr(pos_, length));
        pos_ += length;
      }
    }
  }

  void SkipDigits() {
    while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
  }

  // Whether a number whose double conversion is out of range is too large
  // (rather than too small): its decimal magnitude is positive.
  static bool Overflows(std::string_view number) {
    // Estimates the power of ten: "1e400" has one integer digit, so 1 + 400 = 401, too large;
    // "0.001e-400" has two zeros after the point, so -2 - 400 = -402, too small.
    size_t i = number[0] == '-' ? 1 : 0;
    int64_t magnitude = 0;
    while (i < number.size() && number[i] == '0') ++i;
    size_t intDigits = 0;
    while (i < number.size() && IsDigit(number[i])) ++i, ++intDigits;
    if (intDigits > 0) {
      magnitude = static_cast<int64_t>(intDigits);
    } else if (i < number.size() && number[i] == '.') {
      ++i;
      while (i < number.size() && number[i] == '0') ++i, --magnitude;
    }
    while (i < number.size() && number[i] != 'e' && number[i] != 'E') ++i;
    int64_t exponent = 0;
    bool negativeExponent = false;
    if (i < number.size()) {
      ++i;
      // Reading number[i] is in range here: ParseNumber accepts an exponent only with a digit in
      // it.
      if (number[i] == '-' || number[i] == '+') negativeExponent = number[i++] == '-';
      // The cap keeps a very long exponent from overflowing int64_t, and is far beyond any
      // double's range.
      for (; i < number.size(); ++i)
        exponent = std::min<int64_t>(exponent * 10 + (number[i] - '0'), int64_t{1} << 40);
    }
    return magnitude + (negativeExponent ? -exponent : exponent) > 0;
  }

  // The grammar is checked by hand first, because std::from_chars alone would accept forms JSON
  // forbids, such as "01" or "1.".
  void ParseNumber(Json& out) {
    const size_t start = pos_;
    const bool negative = At('-');
    if (negative) ++pos_;
    if (!(pos_ < text_.size() && IsDigit(text_[pos_])))
      Unexpected("in a number (expected a digit)");
    if (At('0')) {
      ++pos_;
      if (pos_ < text_.size() && IsDigit(text_[pos_]))
        Fail(start, "a number may not start with 0 (no leading zeros)");
    } else {
      SkipDigits();
    }
    bool integral = true;
    if (At('.')) {
      ++pos_;
      integral = false;
      if (!(pos_ < text_.size() && IsDigit(text_[pos_])))
        Unexpected("in a number (expected a digit after '.')");
      SkipDigits();
    }
    if (At('e') || At('E')) {
      ++pos_;
      integral = false;
      if (At('+') || At('-')) ++pos_;
      if (!(pos_ < text_.size() && IsDigit(text_[pos_])))
        Unexpected("in a number (expected a digit in the exponent)");
      SkipDigits();
    }
    const std::string_view number = text_.substr(start, pos_ - start);
    const char* first = number.data();
    const char* last = number.data() + number.size();
    // An integer that does not fit falls through to the double below: 18446744073709551615 stays a
    // uint64_t, 18446744073709551616 becomes a double.
    if (integral) {
      if (negative) {
        int64_t value = 0;
        if (std::from_chars(first, last, value).ec == std::errc{}) {
          out = value;
          return;
        }
      } else {
        uint64_t value = 0;
        if (std::from_chars(first, last, value).ec == std::errc{}) {
          out = value;
          return;
        }
      }
    }
    double value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    // std::from_chars leaves `value` unchanged here and does not say which end of the range was
    // passed, hence Overflows.
    if (ec == std::errc::result_out_of_range) {
      if (Overflows(number))
        Fail(start, "the number " + CutText(number) + " is beyond the range of numbers");
      value = negative ? -0.0 : 0.0;  // too small: rounds to zero
    } else if (ec != std::errc{} || end != last) {
      Fail(start, "a number that cannot be read");
    }
    out = value;
  }

  // --- LocatePointer ---

  // Moves from the value at pos_ into its member or item `segment`; false
  // (staying at the value) when there is none.
  bool Enter(const std::string& segment) {
    const size_t value = pos_;
    if (At('{')) {
      ++pos_;
      SkipSpace();
      while (At('"')) {
        std::string key = ParseString();
        SkipSpace();
        Expect(':', "");
        SkipSpace();
        if (key == segment) return true;
        SkipValue();
        SkipSpace();
        if (!At(',')) break;
        ++pos_;
        SkipSpace();
      }
    } else if (At('[')) {
      size_t index = 0;
      auto [end, ec] = std::from_chars(segment.data(), segment.data() + segment.size(), index);
      // The whole segment must be a number; "", "-1" or "2x" names no item, and the cursor has not
      // moved yet.
      if (ec != std::errc{} || end != segment.data() + segment.size()) return false;
      ++pos_;
      SkipSpace();
      for (size_t i = 0; !At(']') && pos_ < text_.size(); ++i) {
        if (i == index) return true;
        SkipValue();
        SkipSpace();
        if (!At(',')) break;
        ++pos_;
        SkipSpace();
      }
    }
    pos_ = value;
    return false;
  }

  // Skips one value of an accepted text, without recursion.
  void SkipValue() {
    // Must start on the value's first byte: at depth 0 the loop ends after one token, and a
    // leading space would count as that token.
    size_t depth = 0;
    do {
      if (pos_ >= text_.size()) return;
      const char c = text_[pos_];
      if (c == '"') {
        // The byte after a backslash is jumped over, so an escaped quote does not end the text.
        // Brackets inside texts are never counted.
        for (++pos_; pos_ < text_.size() && text_[pos_] != '"'; ++pos_)
          if (text_[pos_] == '\\') ++pos_;
        ++pos_;
      } else if (c == '{' || c == '[') {
        ++depth;
        ++pos_;
      } else if (c == '}' || c == ']') {
        --depth;
        ++pos_;
      } else if (c == ',' || c == ':' || IsSpace(c)) {
        ++pos_;
      } else {
        while (pos_ < text_.size() && !IsSpace(text_[pos_]) && text_[pos_] != ',' &&
               text_[pos_] != '}' && text_[pos_] != ']')
          ++pos_;
      }
    } while (depth > 0);
  }

  std::string_view text_;
  int maxDepth_;
  JsonArena* arena_;
  // Next byte to read. Each parse method starts on the first byte of its value and leaves the
  // cursor just after it.
  size_t pos_ = 0;
  std::vector<PathStep> path_;
  JsonSyntaxError error_;
};

}  // namespace

// The source's root is set to null, so it reads as an empty object rather than pointing into an
// arena it gave away.
ContentDocument::ContentDocument(ContentDocument&& other) noexcept
    : arena_(std::move(other.arena_)), root_(std::exchange(other.root_, nullptr)) {}

ContentDocument& ContentDocument::operator=(ContentDocument&& other) noexcept {
  arena_ = std::move(other.arena_);
  root_ = std::exchange(other.root_, nullptr);
  return *this;
}

// Made once, on first use, and shared by every document without a tree.
const Json& ContentDocument::EmptyObject() {
  static const Json empty = [] {
    JsonArena::Use heap(nullptr);  // it outlives any arena
    return Json::object();
  }();
  return empty;
}

std::optional<JsonSyntaxError> ParseContentJson(std::string_view text, ContentDocument& out,
                                                int maxDepth) {
  // Drops the previous tree first, so a fault leaves `out` empty and not with old content.
  out = ContentDocument();
  JsonArena arena;
  std::optional<JsonSyntaxError> error;
  {
    // A content file's tree takes three to seven times its text: a small
    // file's first block is sized to it. A large file's tree grows in
    // doubling blocks, as blocks of many megabytes come straight from the
    // system, and their pages cost a fault each every time.
    arena.Reserve(std::min(text.size() * 6, JsonArena::kFirstBlockBytes));
    JsonArena::Use use(&arena);
    Json* root = new (arena.Allocate(sizeof(Json), alignof(Json))) Json();
    error = Reader(text, maxDepth, &arena).ParseDocument(*root);
    if (!error) out.root_ = root;
  }
  // On a fault the part already built goes with the arena, as it is.
  if (!error) out.arena_ = std::move(arena);
  return error;
}

// One pass from left to right, so "~01" becomes "~1" and not "/". A '~' at the very end is kept as
// it is.
std::string UnescapePointerSegment(std::string_view segment) {
  std::string out;
  for (size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] == '~' && i + 1 < segment.size()) {
      out += segment[i + 1] == '1' ? '/' : '~';
      ++i;
    } else {
      out += segment[i];
    }
  }
  return out;
}

size_t LocatePointer(std::string_view text, std::string_view pointer) {
  // No depth limit is needed: Enter goes down one level per segment, and SkipValue counts brackets
  // instead of recursing.
  return Reader(text, std::numeric_limits<int>::max()).Locate(pointer);
}

// Scans from the start on each call. An offset past the end counts as the end.
TextPosition PositionOf(std::string_view text, size_t offset) {
  TextPosition p;
  offset = std::min(offset, text.size());
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++p.line;
      p.column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++p.column;
    }
  }
  return p;
}

}  // namespace engine
