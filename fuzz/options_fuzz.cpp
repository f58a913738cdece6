// The runner's command line on any bytes: the input is split into words at
// newlines (one argument a line, so that an argument may hold spaces) and
// parsed. It gives options or an error, never anything else: a refusal
// always says why, and what it gives keeps the parser's promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "apps/session/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words{"runner"};
  std::string word;
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n') {
      words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  std::string error;
  const auto options = runner::ParseOptions(static_cast<int>(words.size()), argv.data(), error);
  if (!options) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (options->levels && *options->levels == 0) std::abort();
  if (options->resumeAtFrame &&
      (!options->pauseAtFrame || *options->resumeAtFrame <= *options->pauseAtFrame))
    std::abort();
  if (options->record && options->replay) std::abort();
  for (const auto& g : options->gestures)
    if (g.finger < 0 || g.finger > 9) std::abort();
  for (const std::string& dir : options->contentDirs)
    if (dir.empty() || dir.rfind("--", 0) == 0) std::abort();
  return 0;
}
