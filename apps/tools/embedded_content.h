// The content folder shipped inside the runner (content/ at build time): its
// JSON files as text and its sound files (*.wav, *.ogg) as bytes.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/assets/content_loader.h"

namespace runner {

struct EmbeddedFile {
  std::string name;  // relative to the content folder, '/' between folders
  std::span<const std::byte> bytes;
};

std::vector<engine::ContentFile> EmbeddedContent();
std::vector<EmbeddedFile> EmbeddedSoundFiles();

}  // namespace runner
