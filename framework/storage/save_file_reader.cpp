#include "framework/storage/save_file_reader.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <system_error>

#include "platform/core/json_string.h"
#include "platform/core/utf8.h"

namespace MIRN::Systems::Storage {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Walks the content of a JSON string, checking it as AppendUnescaped describes, and appends
// the unescaped text to `out` unless it is null.
bool Unescape(std::string_view text, std::string* out) {
  size_t i = 0;
  while (i < text.size()) {
    size_t plain = i;
    while (plain < text.size() && text[plain] != '\\') {
      const auto c = static_cast<unsigned char>(text[plain]);
      if (c < 0x20 || c >= 0x80) return false;
      ++plain;
    }
    if (out) out->append(text.data() + i, plain - i);
    i = plain;
    if (i == text.size()) break;
    if (++i == text.size()) return false;
    const char escape = text[i++];
    if (const char letter = engine::json::UnescapedLetter(escape)) {
      if (out) out->push_back(letter);
      continue;
    }
    if (escape != 'u') return false;
    const engine::json::UnicodeEscape u = engine::json::DecodeUnicodeEscape(text.substr(i));
    if (u.result != engine::json::UnicodeEscape::Result::Ok) return false;
    i += u.length;
    if (out) engine::AppendUtf8(*out, u.codePoint);
  }
  return true;
}

// A position in a text being read, with the steps of the JSON grammar the reader knows.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  void SkipSpace() {
    while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
  }
  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool Take(char c) {
    if (Peek() != c || AtEnd()) return false;
    ++at_;
    return true;
  }

  // A JSON string starting at its opening quote: its content (still escaped), checked.
  bool String(std::string_view& content, bool& escaped) {
    if (!Take('"')) return false;
    const size_t start = at_;
    escaped = false;
    while (at_ < text_.size() && text_[at_] != '"') {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c < 0x20 || c >= 0x80) return false;
      if (c == '\\') {
        escaped = true;
        ++at_;
      }
      ++at_;
    }
    if (at_ >= text_.size()) return false;
    content = text_.substr(start, at_ - start);
    ++at_;
    return !escaped || Unescape(content, nullptr);
  }

  // A JSON number, with the type and value the general parser gives it: an integer
  // without fraction or exponent that fits 64 bits (unsigned when not negative), else a
  // double. False for what that parser refuses or turns into something the reader does
  // not replicate (infinity, a result beyond the double range).
  bool Number(engine::Json& value) {
    const size_t start = at_;
    Take('-');
    if (Take('0')) {
    } else if (IsDigit(Peek())) {
      while (IsDigit(Peek())) ++at_;
    } else {
      return false;
    }
    bool integral = true;
    if (Take('.')) {
      integral = false;
      if (!IsDigit(Peek())) return false;
      while (IsDigit(Peek())) ++at_;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      integral = false;
      ++at_;
      if (Peek() == '+' || Peek() == '-') ++at_;
      if (!IsDigit(Peek())) return false;
      while (IsDigit(Peek())) ++at_;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + at_;
    if (integral) {
      if (*first == '-') {
        int64_t parsed = 0;
        auto [end, error] = std::from_chars(first, last, parsed);
        if (error == std::errc() && end == last) {
          value = parsed;
          return true;
        }
      } else {
        uint64_t parsed = 0;
        auto [end, error] = std::from_chars(first, last, parsed);
        if (error == std::errc() && end == last) {
          value = parsed;
          return true;
        }
      }
    }
    double parsed = 0;
    auto [end, error] = std::from_chars(first, last, parsed);
    if (error != std::errc() || end != last || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
  }

  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // A scalar value: number, string, true, false or null.
  bool Scalar(engine::Json& value, std::string& scratch) {
    switch (Peek()) {
      case '"': {
        std::string_view content;
        bool escaped = false;
        if (!String(content, escaped)) return false;
        if (!escaped) {
          value = std::string(content);
          return true;
        }
        scratch.clear();
        Unescape(content, &scratch);
        value = scratch;
        return true;
      }
      case 't':
        value = true;
        return Word("true");
      case 'f':
        value = false;
        return Word("false");
      case 'n':
        value = nullptr;
        return Word("null");
      default:
        return Number(value);
    }
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// Walks `{ "key": value, ... }` and the blanks around it, calling `member(cursor, key,
// escaped)` with the cursor at each value, which the callback reads. False on bad syntax or
// when a callback returns false.
template <class OnMember>
bool ReadObject(std::string_view text, OnMember member) {
  Cursor cursor(text);
  cursor.SkipSpace();
  if (!cursor.Take('{')) return false;
  cursor.SkipSpace();
  if (!cursor.Take('}')) {
    for (;;) {
      std::string_view key;
      bool escaped = false;
      if (!cursor.String(key, escaped)) return false;
      cursor.SkipSpace();
      if (!cursor.Take(':')) return false;
      cursor.SkipSpace();
      if (!member(cursor, key, escaped)) return false;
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

uint64_t HashOf(std::string_view key) {
  return std::hash<std::string_view>{}(key);
}

}  // namespace

bool AppendUnescaped(std::string_view escaped, std::string& out) {
  return Unescape(escaped, &out);
}

bool SaveFileIndex::Scan(std::string_view text) {
  entries_.clear();
  members_.clear();
  tableMade_ = false;
  keys_.clear();
  // Unescaped keys are at most as long as the text; reserving keeps views into keys_ valid.
  bool reserved = false;
  return ReadObject(text, [&](Cursor& cursor, std::string_view key, bool escaped) {
    if (escaped) {
      if (!reserved) keys_.reserve(text.size());
      reserved = true;
      const size_t start = keys_.size();
      Unescape(key, &keys_);
      key = std::string_view(keys_).substr(start);
    }
    std::string_view value;
    bool valueEscaped = false;
    if (cursor.Peek() != '"' || !cursor.String(value, valueEscaped)) return false;
    entries_.push_back({key, value});
    return true;
  });
}

void SaveFileIndex::EnsureTable() const {
  if (tableMade_) return;
  tableMade_ = true;
  members_.clear();
  slots_.assign(64, 0);
  for (const Entry& entry : entries_) Insert(entry.key, entry.value);
}

void SaveFileIndex::Insert(std::string_view key, std::string_view value) const {
  const uint64_t hash = HashOf(key);
  const size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] == 0) {
      members_.push_back({key, value, hash});
      slots_[slot] = static_cast<uint32_t>(members_.size());
      if (members_.size() * 2 > slots_.size()) Grow();
      return;
    }
    Member& existing = members_[slots_[slot] - 1];
    if (existing.hash == hash && existing.key == key) {
      existing.value = value;  // the last of a repeated key counts
      existing.repeated = true;
      return;
    }
  }
}

void SaveFileIndex::Grow() const {
  slots_.assign(slots_.size() * 2, 0);
  const size_t mask = slots_.size() - 1;
  for (size_t i = 0; i < members_.size(); ++i) {
    size_t slot = members_[i].hash & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<uint32_t>(i + 1);
  }
}

const SaveFileIndex::Member* SaveFileIndex::FindMember(std::string_view key) const {
  EnsureTable();
  if (members_.empty()) return nullptr;
  const uint64_t hash = HashOf(key);
  const size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    const Member& member = members_[slots_[slot] - 1];
    if (member.hash == hash && member.key == key) return &member;
  }
  return nullptr;
}

std::optional<std::string_view> SaveFileIndex::Find(std::string_view key, bool* repeated) const {
  const Member* member = FindMember(key);
  if (!member) return std::nullopt;
  if (repeated) *repeated = member->repeated;
  return member->value;
}

bool ReadFlatObject(std::string_view text, std::vector<FlatMember>& out, std::string& keys) {
  out.clear();
  keys.clear();
  keys.reserve(text.size());  // views into keys stay valid
  std::string scratch;
  return ReadObject(text, [&](Cursor& cursor, std::string_view key, bool escaped) {
    if (escaped) {
      const size_t start = keys.size();
      Unescape(key, &keys);
      key = std::string_view(keys).substr(start);
    }
    out.push_back({key, {}});
    return cursor.Scalar(out.back().value, scratch);
  });
}

}  // namespace MIRN::Systems::Storage
