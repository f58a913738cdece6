// Runs the benchmark program again as a child, for figures that must come
// from a fresh process (peak resident memory, say).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

// Starts this executable with `--benchmark_filter=FILTER`, the parent's
// environment plus `variables` (each "NAME=VALUE"), hands `onLine` each line
// the child writes to its standard output, and waits for it to end. False
// when it could not be started.
bool RunSelfAsChild(const std::string& filter, const std::vector<std::string>& variables,
                    const std::function<void(const char* line)>& onLine);

}  // namespace bench
