// The runner's exit statuses besides 0 (success).
#pragma once

namespace runner {

constexpr int kFailed = 1;      // something the run had to do failed (a file not written)
constexpr int kBadContent = 2;  // bad command line, content or settings: nothing was played

}  // namespace runner
