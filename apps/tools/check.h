// `runner --check`: loads, checks and lints content without playing it.
// `--check DIR` checks DIR as a whole content set; `--check` with --content
// folders checks the layered set a run with the same options would play.
#pragma once

#include <vector>

#include "apps/tools/content_set.h"

namespace runner {

// Prints every error, then every warning, on standard error; returns the exit
// status: 0 when the content is good (warnings or not), 2 when it has errors.
int CheckContent(const std::vector<ContentLayer>& layers);

}  // namespace runner
