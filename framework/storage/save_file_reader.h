// A reader made for the save file's own shape, tried before the general JSON parser: a
// top-level object whose members are all texts. It reads the file in one pass over its
// bytes. A text that holds a flat object (numbers, bools, texts without escapes, null), with
// its quotes escaped once as the writer leaves them, is read into scalars on the way, in
// place: nothing is unescaped and no tree is built. Any other text is only checked and kept
// as it stands in the file, for the caller to unescape and hand to the general parser.
//
// The reader accepts only input on which the general parser gives the very same values, and
// gives up on anything else: other value types at the top level, bytes beyond ASCII, a byte
// order mark, bad syntax. The caller then hands the whole input to the general parser, which
// decides. Linear in the size of the text; kept and reused, it allocates nothing once its
// buffers have grown to the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/reflection.h"

namespace MIRN::Systems::Storage {

// Appends the content of a JSON string (the text between its quotes) to `out`, unescaped.
// False for what the reader leaves to the general parser: a control character or a byte
// beyond ASCII as it stands, an unknown escape, a lone surrogate.
bool AppendUnescaped(std::string_view escaped, std::string& out);

// Whether two texts hold the same bytes; for the short names and keys of a save file,
// without the call a general comparison costs.
inline bool SameText(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  if (n >= 8 && n <= 16) {  // two words that overlap when n < 16
    uint64_t p0, p1, q0, q1;
    std::memcpy(&p0, p, 8);
    std::memcpy(&p1, p + n - 8, 8);
    std::memcpy(&q0, q, 8);
    std::memcpy(&q1, q + n - 8, 8);
    return p0 == q0 && p1 == q1;
  }
  if (n < 8) {
    for (size_t i = 0; i < n; ++i)
      if (p[i] != q[i]) return false;
    return true;
  }
  return std::memcmp(p, q, n) == 0;
}

// One member of a stored text's flat object: its key and its value, each as it stands
// between its escaped quotes (neither holds a backslash).
struct StoredScalar {
  enum class Kind : uint8_t { Signed, Unsigned, Float, Bool, Null, Text };
  std::string_view key;
  Kind kind = Kind::Null;
  union {
    int64_t signedValue = 0;
    uint64_t unsignedValue;
    double floatValue;
    bool boolValue;
  };
  std::string_view text;  // Kind::Text

  // The value as the general parser gives it.
  engine::Json ToJson() const;
};

// A member of the file's top-level object.
struct SaveFileMember {
  std::string_view key;      // unescaped: into the text, or into the reader's own store
  std::string_view content;  // the value's content between its quotes, escapes as they stand
  bool escaped = false;      // whether `content` holds escapes (else it is the text itself)
  bool flat = false;         // whether the text is a flat object, read into scalars
  uint32_t firstScalar = 0;
  uint32_t scalarCount = 0;
};

class SaveFileReader {
 public:
  // False when `text` is not such an object (or not JSON, or beyond this reader). `text`
  // must outlive the reader's use.
  bool Read(std::string_view text);

  bool empty() const { return members_.empty(); }
  // The members in text order, repeated keys each time: a reader whose keys come in the
  // order it expects needs no lookup at all.
  size_t count() const { return members_.size(); }
  const SaveFileMember& MemberAt(size_t i) const { return members_[i]; }
  // The last member named `key`, or null; `repeated` (when given) tells whether the key
  // was written more than once.
  const SaveFileMember* Find(std::string_view key, bool* repeated = nullptr) const;
  // Distinct keys.
  size_t distinctKeys() const;

  std::span<const StoredScalar> ScalarsOf(const SaveFileMember& member) const {
    return std::span<const StoredScalar>(scalars_).subspan(member.firstScalar, member.scalarCount);
  }

 private:
  // The table of distinct keys, made on the first lookup.
  struct Slot {
    uint64_t hash;
    uint32_t member;  // the last member of the key
    bool repeated;
  };
  void EnsureTable() const;
  const Slot* FindSlot(std::string_view key, uint64_t hash) const;

  std::vector<SaveFileMember> members_;
  std::vector<StoredScalar> scalars_;
  std::string keys_;  // unescaped keys that held escapes
  mutable bool tableMade_ = false;
  mutable size_t distinct_ = 0;
  mutable std::vector<Slot> slots_;  // member == UINT32_MAX when free; a power of two
};

}  // namespace MIRN::Systems::Storage
