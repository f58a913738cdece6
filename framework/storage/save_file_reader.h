// A reader made for the save file's own shape, tried before the general JSON parser: a
// top-level object whose members are all texts (SaveFileIndex), and stored texts that are
// flat objects of numbers, bools, texts and null (ReadFlatObject). Each accepts only input on
// which the general parser gives the very same values, and gives up (returns false) on
// anything else: other value types, nesting, bytes beyond ASCII, a byte order mark, bad
// syntax. The caller then hands that input to the general parser, which decides. Linear in
// the size of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/reflection.h"

namespace MIRN::Systems::Storage {

// Appends the content of a JSON string (the text between its quotes) to `out`, unescaped.
// False for what the reader leaves to the general parser: a control character or a byte
// beyond ASCII as it stands, an unknown escape, a lone surrogate.
bool AppendUnescaped(std::string_view escaped, std::string& out);

// The members of a top-level object whose values are all JSON strings, found by key. A key
// written twice names its last value, as with the general parser, and is marked repeated.
class SaveFileIndex {
 public:
  // False when `text` is not such an object (or not JSON, or beyond this reader). `text`
  // must outlive the index's use.
  bool Scan(std::string_view text);

  // Distinct keys.
  size_t size() const {
    EnsureTable();
    return members_.size();
  }
  bool empty() const { return entries_.empty(); }
  // The members in text order, repeated keys each time: a reader whose
  // keys come in the order it expects needs no lookup at all.
  size_t count() const { return entries_.size(); }
  std::string_view KeyAt(size_t i) const { return entries_[i].key; }
  std::string_view ValueAt(size_t i) const { return entries_[i].value; }
  // The escaped value (between its quotes) of `key`, or nothing; `repeated`
  // (when given) tells whether the key was written more than once.
  std::optional<std::string_view> Find(std::string_view key, bool* repeated = nullptr) const;

 private:
  struct Member {
    std::string_view key;  // unescaped: into the text, or into keys_
    std::string_view value;
    uint64_t hash;
    bool repeated = false;
  };
  const Member* FindMember(std::string_view key) const;
  // The table of distinct keys, made on the first lookup.
  void EnsureTable() const;
  void Insert(std::string_view key, std::string_view value) const;
  void Grow() const;

  struct Entry {
    std::string_view key;
    std::string_view value;
  };
  std::vector<Entry> entries_;
  mutable bool tableMade_ = false;
  mutable std::vector<Member> members_;
  mutable std::vector<uint32_t> slots_;  // index + 1 into members_, 0 when free; a power of two
  std::string keys_;                     // unescaped keys that held escapes
};

// A member of a flat object: its key (unescaped) and its value as the general parser
// would give it.
struct FlatMember {
  std::string_view key;
  engine::Json value;
};

// Reads `text` as an object of scalar members (numbers, bools, texts, null) into `out`, in
// text order; keys are unescaped into `keys`. False when `text` is anything else.
bool ReadFlatObject(std::string_view text, std::vector<FlatMember>& out, std::string& keys);

}  // namespace MIRN::Systems::Storage
