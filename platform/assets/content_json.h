// ContentJson: the strict JSON reader of content files.
//
// ParseContentJson builds the DOM (Json) that the field readers take, in time
// linear in the text's size, as a ContentDocument: its nodes are laid out one
// after the other in the document's own arena (platform/core/json_arena.h),
// read only, and freed at once with the document. Beyond JSON's grammar it refuses what content
// must not hold: a key twice in one object, NUL bytes (raw or as \u0000),
// other raw control characters, ill-formed UTF-8, lone surrogates, numbers
// beyond a double's range and nesting deeper than `maxDepth` containers.
// Integers keep the JSON library's forms: non-negative ones are unsigned,
// negative ones signed, and integers beyond 64 bits are doubles.
//
// LocatePointer finds the value a JSON pointer names in a text the reader
// accepted, so that errors found later can give a line and column.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/json_arena.h"
#include "platform/core/reflection.h"

namespace engine {

struct JsonSyntaxError {
  size_t offset = 0;    // byte offset of the fault in the text
  std::string pointer;  // the member or item being read
  std::string message;
};

// A parsed content file. Moving it keeps its tree where it is.
class ContentDocument {
 public:
  ContentDocument() = default;  // an empty object
  ContentDocument(ContentDocument&& other) noexcept;
  ContentDocument& operator=(ContentDocument&& other) noexcept;

  const Json& root() const { return root_ ? *root_ : EmptyObject(); }
  // The memory its tree takes (blocks reserved, bytes used).
  const JsonArena& arena() const { return arena_; }

 private:
  friend std::optional<JsonSyntaxError> ParseContentJson(std::string_view text,
                                                         ContentDocument& out, int maxDepth);
  static const Json& EmptyObject();

  JsonArena arena_;
  const Json* root_ = nullptr;  // in arena_, never destroyed: the arena frees it
};

// Replaces `out` with the text's tree; on a fault `out` is left empty.
std::optional<JsonSyntaxError> ParseContentJson(std::string_view text, ContentDocument& out,
                                                int maxDepth);

// A JSON pointer segment with its escapes undone ("~1" is "/", "~0" is "~").
std::string UnescapePointerSegment(std::string_view segment);

// Byte offset of the value `pointer` names; when a segment names nothing, the
// offset of the deepest value found on the way.
size_t LocatePointer(std::string_view text, std::string_view pointer);

// 1-based line and column (in characters) of a byte offset.
struct TextPosition {
  size_t line = 1, column = 1;
};
TextPosition PositionOf(std::string_view text, size_t offset);

}  // namespace engine
