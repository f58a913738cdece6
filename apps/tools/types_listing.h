// `runner --types`: the reference of every type content files may name.
#pragma once

#include <optional>
#include <string>

namespace runner {

// Prints every authorable type with its fields and operations on standard
// output; returns the exit status.
int ListTypes();

// Writes the JSON Schema of content files (see ContentSchema) to `file`, or to
// standard output; returns the exit status (kFailed when the file cannot be
// written).
int WriteSchema(const std::optional<std::string>& file);

}  // namespace runner
