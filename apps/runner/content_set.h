// The content a run plays or checks: its assets, the loader that made them
// and the problems found while loading.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/assets/asset_database.h"
#include "platform/assets/content_loader.h"
#include "platform/core/content_report.h"

#include "apps/runner/options.h"

namespace runner {

struct LoadedContent {
  engine::AssetDatabase assets;
  engine::ContentLoader loader{assets};
  engine::ContentReport report;
};

// Loads and checks content, with the sound files its clips name (read from
// `folder`, or from the bytes built into the runner when there is none);
// prints errors (and, when asked, warnings) on standard error. False when the
// content must be refused.
bool LoadContent(LoadedContent& content, const std::vector<engine::ContentFile>& files,
                 bool showWarnings, const std::optional<std::filesystem::path>& folder);

// Reads and loads the content `options` name (the --content folder, or the
// content built into the runner), printing its errors as LoadContent does:
// the one place a run reads its content, at start and at each reload.
struct ContentLoad {
  size_t files = 0;   // content files read
  size_t errors = 0;  // 0: the content is good
};
ContentLoad LoadOptionsContent(LoadedContent& content, const Options& options, bool showWarnings);
// The folders that content is read from (none for the built-in content).
std::vector<std::filesystem::path> ContentFolders(const Options& options);

// Whether a clip of the loaded content names `file` (a path relative to the
// content folder): such a sound file is read with its clip.
bool NamedByAClip(const engine::AssetDatabase& assets, const std::string& file);

}  // namespace runner
