// The content folder shipped inside the runner (content/ at build time).
#pragma once

#include <vector>

#include "platform/assets/content_loader.h"

namespace runner {
std::vector<engine::ContentFile> EmbeddedContent();
}
