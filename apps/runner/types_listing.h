// `runner --types`: the reference of every type content files may name.
#pragma once

namespace runner {

// Prints every authorable type with its fields and operations on standard
// output; returns the exit status.
int ListTypes();

}  // namespace runner
