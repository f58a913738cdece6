/*
 * Loads a content folder through LoadContent with warnings switched on, and turns the outcome into
 * an exit status. Files the reader skipped are then matched against the loaded clips, and those
 * that no clip names get a warning that leaves the status alone.
 */
#include "apps/runner/check.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "apps/runner/content_set.h"
#include "apps/runner/exit_status.h"

namespace runner {

int CheckContent(const std::string& dir) {
  std::vector<engine::ContentFile> files;
  std::vector<std::string> ignored;
  try {
    files = engine::ContentLoader::ReadFolder(dir, &ignored);
  } catch (const engine::ContentError& e) {
    PrintBadContent(e.what());
    return kBadContent;
  }
  LoadedContent content;
  // The result is kept rather than returned at once, so skipped files are still reported when the
  // content is bad.
  const bool good = LoadContent(content, files, true, dir);
  for (auto& name : ignored) {
    if (NamedByAClip(content.assets, name)) continue;
    const std::string extension = std::filesystem::path(name).extension().string();
    if (extension == ".wav" || extension == ".ogg")
      std::fprintf(stderr, "runner: warning: %s: no AudioClip names this sound file\n",
                   name.c_str());
    else
      std::fprintf(stderr, "runner: warning: %s: not read (content files end in .json)\n",
                   name.c_str());
  }
  if (!good) return kBadContent;
  std::fprintf(stderr, "runner: %s: %zu files, content is good\n", dir.c_str(), files.size());
  return 0;
}

}  // namespace runner
