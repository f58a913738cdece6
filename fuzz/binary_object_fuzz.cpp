// The binary object reader on any bytes. The form has one encoding per
// text, so a text it reads must encode back to exactly the bytes read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/io/binary_object.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto read = engine::io::DecodeBinaryObject(bytes);
  if (read && read.Value() && engine::io::EncodeBinaryText(*read.Value()) != bytes) {
    std::fprintf(stderr, "binary object: the text read does not encode to the same bytes\n");
    std::abort();
  }
  return 0;
}
