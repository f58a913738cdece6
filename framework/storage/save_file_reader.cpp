#include "framework/storage/save_file_reader.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <system_error>

#include "platform/core/json_string.h"
#include "platform/core/utf8.h"

namespace MIRN::Systems::Storage {
namespace {

// What a byte is inside a JSON string as this reader takes it: plain (printable ASCII and
// DEL, as it stands), the closing quote, the start of an escape, or something it leaves to
// the general parser (a control character, which JSON refuses, or a byte beyond ASCII).
enum ByteClass : uint8_t { kPlain, kQuote, kBackslash, kOther };

constexpr std::array<uint8_t, 256> MakeByteClasses() {
  std::array<uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c)
    classes[c] = c < 0x20 || c >= 0x80 ? kOther
                 : c == '"'            ? kQuote
                 : c == '\\'           ? kBackslash
                                       : kPlain;
  return classes;
}
constexpr std::array<uint8_t, 256> kByteClass = MakeByteClasses();

ByteClass ClassOf(char c) {
  return static_cast<ByteClass>(kByteClass[static_cast<unsigned char>(c)]);
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The first byte at or after `p` that is not plain, or `end`. Eight bytes at a time: a
// byte is flagged when it is a quote, a backslash, below 0x20 or beyond ASCII. Flags come
// from borrows, which only run upwards, so the lowest flag is always a true one.
const char* SkipPlain(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    while (end - p >= 8) {
      uint64_t x;
      std::memcpy(&x, p, 8);
      const uint64_t quote = x ^ (kOnes * '"');
      const uint64_t backslash = x ^ (kOnes * '\\');
      const uint64_t flags = ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
                             ((x - kOnes * 0x20) & ~x) | x;
      if (const uint64_t special = flags & kHighs) return p + (std::countr_zero(special) >> 3);
      p += 8;
    }
  }
  while (p < end && ClassOf(*p) == kPlain) ++p;
  return p;
}

// Walks the content of a JSON string, checking it as AppendUnescaped describes, and appends
// the unescaped text to `out` unless it is null.
bool Unescape(std::string_view text, std::string* out) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* plain = SkipPlain(p, end);
    if (out) out->append(p, plain);
    p = plain;
    if (p == end) break;
    if (*p == '"') {  // cannot stand in a string's content; kept as it stands
      if (out) out->push_back('"');
      ++p;
      continue;
    }
    // A control byte or one beyond ASCII is left to the general parser.
    if (*p != '\\' || ++p == end) return false;
    const char escape = *p++;
    if (const char letter = engine::json::UnescapedLetter(escape)) {
      if (out) out->push_back(letter);
      continue;
    }
    if (escape != 'u') return false;
    const engine::json::UnicodeEscape u =
        engine::json::DecodeUnicodeEscape(std::string_view(p, static_cast<size_t>(end - p)));
    if (u.result != engine::json::UnicodeEscape::Result::Ok) return false;
    p += u.length;
    if (out) engine::AppendUtf8(*out, u.codePoint);
  }
  return true;
}

// A position in the file being read, with the steps of the JSON grammar the reader knows:
// the file's own (top level), and that of a flat object inside one of its strings, where
// each of the object's quotes stands escaped.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool AtEnd() const { return p_ == end_; }
  void SkipSpace() {
    while (p_ < end_ && IsSpace(*p_)) ++p_;
  }
  bool Take(char c) {
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }
  char Peek() const { return p_ < end_ ? *p_ : '\0'; }

  // A JSON string just after its opening quote: its content (still escaped), checked, with
  // the cursor after its closing quote.
  bool String(std::string_view& content, bool& escaped) {
    const char* start = p_;
    escaped = false;
    for (;;) {
      p_ = SkipPlain(p_, end_);
      if (p_ == end_) return false;
      const ByteClass c = ClassOf(*p_);
      if (c == kQuote) break;
      if (c != kBackslash || !SkipEscape()) return false;
      escaped = true;
    }
    content = std::string_view(start, static_cast<size_t>(p_ - start));
    ++p_;
    return true;
  }

  // A top-level string's content that is a flat object, read into `out`, with the cursor
  // at the string's closing quote. False (the cursor anywhere, `out` perhaps grown) for
  // anything else: the object's quotes are the escape \" and nothing else may be escaped;
  // its only blank is the space (the others would be escapes too).
  bool FlatObject(std::vector<StoredScalar>& out) {
    SkipInnerSpace();
    if (!Take('{')) return false;
    SkipInnerSpace();
    if (!Take('}')) {
      for (;;) {
        // Filled in place: a copy of one filled field by field stalls on its stores.
        StoredScalar& scalar = out.emplace_back();
        if (!InnerString(scalar.key)) return false;
        SkipInnerSpace();
        if (!Take(':')) return false;
        SkipInnerSpace();
        if (!Scalar(scalar)) return false;
        SkipInnerSpace();
        if (Take(',')) {
          SkipInnerSpace();
          continue;
        }
        if (Take('}')) break;
        return false;
      }
    }
    SkipInnerSpace();
    return Peek() == '"';
  }

  const char* position() const { return p_; }
  void MoveTo(const char* p) { p_ = p; }

 private:
  // An escape starting at its backslash, checked, with the cursor after it.
  bool SkipEscape() {
    if (end_ - p_ < 2) return false;
    const char escape = p_[1];
    p_ += 2;
    if (engine::json::UnescapedLetter(escape)) return true;
    if (escape != 'u') return false;
    const engine::json::UnicodeEscape u =
        engine::json::DecodeUnicodeEscape(std::string_view(p_, static_cast<size_t>(end_ - p_)));
    if (u.result != engine::json::UnicodeEscape::Result::Ok) return false;
    p_ += u.length;
    return true;
  }

  void SkipInnerSpace() {
    while (p_ < end_ && *p_ == ' ') ++p_;
  }

  bool TakeEscapedQuote() {
    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != '"') return false;
    p_ += 2;
    return true;
  }

  // A string of the inner object, from its escaped opening quote to its escaped closing
  // one; its content may hold plain bytes only.
  bool InnerString(std::string_view& content) {
    if (!TakeEscapedQuote()) return false;
    const char* start = p_;
    p_ = SkipPlain(p_, end_);
    content = std::string_view(start, static_cast<size_t>(p_ - start));
    return TakeEscapedQuote();
  }

  bool Word(std::string_view word) {
    if (static_cast<size_t>(end_ - p_) < word.size() ||
        std::memcmp(p_, word.data(), word.size()) != 0)
      return false;
    p_ += word.size();
    return true;
  }

  bool Scalar(StoredScalar& scalar) {
    using Kind = StoredScalar::Kind;
    switch (Peek()) {
      case '\\':
        scalar.kind = Kind::Text;
        return InnerString(scalar.text);
      case 't':
        scalar.kind = Kind::Bool;
        scalar.boolValue = true;
        return Word("true");
      case 'f':
        scalar.kind = Kind::Bool;
        scalar.boolValue = false;
        return Word("false");
      case 'n':
        scalar.kind = Kind::Null;
        return Word("null");
      default:
        return Number(scalar);
    }
  }

  // A JSON number, with the type and value the general parser gives it: an integer
  // without fraction or exponent that fits 64 bits (unsigned when not negative), else a
  // double. False for what that parser refuses or turns into something the reader does
  // not replicate (infinity, a result beyond the double range).
  bool Number(StoredScalar& scalar) {
    using Kind = StoredScalar::Kind;
    const char* first = p_;
    Take('-');
    if (Take('0')) {
    } else if (IsDigit(Peek())) {
      while (IsDigit(Peek())) ++p_;
    } else {
      return false;
    }
    bool integral = true;
    if (Take('.')) {
      integral = false;
      if (!IsDigit(Peek())) return false;
      while (IsDigit(Peek())) ++p_;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      integral = false;
      ++p_;
      if (Peek() == '+' || Peek() == '-') ++p_;
      if (!IsDigit(Peek())) return false;
      while (IsDigit(Peek())) ++p_;
    }
    const char* last = p_;
    if (integral) {
      if (*first == '-') {
        auto [end, error] = std::from_chars(first, last, scalar.signedValue);
        if (error == std::errc() && end == last) {
          scalar.kind = Kind::Signed;
          return true;
        }
      } else {
        auto [end, error] = std::from_chars(first, last, scalar.unsignedValue);
        if (error == std::errc() && end == last) {
          scalar.kind = Kind::Unsigned;
          return true;
        }
      }
    }
    auto [end, error] = std::from_chars(first, last, scalar.floatValue);
    if (error != std::errc() || end != last || !std::isfinite(scalar.floatValue)) return false;
    scalar.kind = Kind::Float;
    return true;
  }

  const char* p_;
  const char* end_;
};

uint64_t HashOf(std::string_view key) {
  return std::hash<std::string_view>{}(key);
}

constexpr uint32_t kFree = UINT32_MAX;

}  // namespace

bool AppendUnescaped(std::string_view escaped, std::string& out) {
  return Unescape(escaped, &out);
}

engine::Json StoredScalar::ToJson() const {
  switch (kind) {
    case Kind::Signed:
      return engine::Json(signedValue);
    case Kind::Unsigned:
      return engine::Json(unsignedValue);
    case Kind::Float:
      return engine::Json(floatValue);
    case Kind::Bool:
      return engine::Json(boolValue);
    case Kind::Text:
      return engine::Json(std::string(text));
    case Kind::Null:
      break;
  }
  return engine::Json(nullptr);
}

bool SaveFileReader::Read(std::string_view text) {
  members_.clear();
  scalars_.clear();
  keys_.clear();
  tableMade_ = false;
  // Unescaped keys are at most as long as the text; reserving keeps views into keys_ valid.
  bool reserved = false;
  Cursor cursor(text);
  cursor.SkipSpace();
  if (!cursor.Take('{')) return false;
  cursor.SkipSpace();
  if (!cursor.Take('}')) {
    for (;;) {
      SaveFileMember& member = members_.emplace_back();  // in place, as a scalar is
      bool escaped = false;
      if (!cursor.Take('"') || !cursor.String(member.key, escaped)) return false;
      if (escaped) {
        if (!reserved) keys_.reserve(text.size());
        reserved = true;
        const size_t start = keys_.size();
        Unescape(member.key, &keys_);
        member.key = std::string_view(keys_).substr(start);
      }
      cursor.SkipSpace();
      if (!cursor.Take(':')) return false;
      cursor.SkipSpace();
      if (!cursor.Take('"')) return false;
      // The text as a flat object first; when it is none, the same bytes again as a string.
      const char* start = cursor.position();
      const size_t before = scalars_.size();
      if (cursor.FlatObject(scalars_)) {
        member.flat = true;
        member.firstScalar = static_cast<uint32_t>(before);
        member.scalarCount = static_cast<uint32_t>(scalars_.size() - before);
        member.content = std::string_view(start, static_cast<size_t>(cursor.position() - start));
        member.escaped = member.scalarCount > 0;
        cursor.Take('"');
      } else {
        scalars_.resize(before);
        cursor.MoveTo(start);
        if (!cursor.String(member.content, member.escaped)) return false;
      }
      cursor.SkipSpace();
      if (cursor.Take(',')) {
        cursor.SkipSpace();
        continue;
      }
      if (cursor.Take('}')) break;
      return false;
    }
  }
  cursor.SkipSpace();
  return cursor.AtEnd();
}

void SaveFileReader::EnsureTable() const {
  if (tableMade_) return;
  tableMade_ = true;
  distinct_ = 0;
  size_t size = 64;
  while (size < members_.size() * 2) size *= 2;
  slots_.assign(size, Slot{0, kFree, false});
  const size_t mask = size - 1;
  for (size_t i = 0; i < members_.size(); ++i) {
    const std::string_view key = members_[i].key;
    const uint64_t hash = HashOf(key);
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.member == kFree) {
        slot = Slot{hash, static_cast<uint32_t>(i), false};
        ++distinct_;
        break;
      }
      if (slot.hash == hash && members_[slot.member].key == key) {
        slot.member = static_cast<uint32_t>(i);  // the last of a repeated key counts
        slot.repeated = true;
        break;
      }
    }
  }
}

const SaveFileReader::Slot* SaveFileReader::FindSlot(std::string_view key, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask; slots_[at].member != kFree; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.hash == hash && members_[slot.member].key == key) return &slot;
  }
  return nullptr;
}

const SaveFileMember* SaveFileReader::Find(std::string_view key, bool* repeated) const {
  EnsureTable();
  const Slot* slot = FindSlot(key, HashOf(key));
  if (!slot) return nullptr;
  if (repeated) *repeated = slot->repeated;
  return &members_[slot->member];
}

size_t SaveFileReader::distinctKeys() const {
  EnsureTable();
  return distinct_;
}

}  // namespace MIRN::Systems::Storage
