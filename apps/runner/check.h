// `runner --check DIR`: loads and checks a content folder without playing it.
#pragma once

#include <string>

namespace runner {

// Prints every problem of the folder on standard error; returns the exit
// status: 0 when the content is good, 2 when it has errors.
int CheckContent(const std::string& dir);

}  // namespace runner
