// The recording reader of --replay on any bytes: it gives a recording or an
// error, never anything else, and what it gives keeps the file's promises:
// frames never go down, an end frame is not before the last input, and every
// position is a finite number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "apps/tools/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto recording = runner::ParseRecording(text, error);
  if (!recording) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  uint64_t last = 0;
  for (const auto& input : recording->inputs) {
    if (input.frame < last) std::abort();
    last = input.frame;
    if (!std::isfinite(input.input.position.x) || !std::isfinite(input.input.position.y))
      std::abort();
  }
  if (recording->endFrame && !recording->inputs.empty() && *recording->endFrame < last)
    std::abort();
  return 0;
}
