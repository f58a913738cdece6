/*
 * Reads the layers, loads them with warnings on, then goes through the files the reading skipped.
 * That pass comes after loading because only the loaded clips tell whether a sound file is in use.
 * It runs even when loading found errors, so the exit status waits until it is over.
 */
#include "apps/tools/check.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "apps/tools/exit_status.h"

namespace runner {

int CheckContent(const std::vector<ContentLayer>& layers) {
  std::vector<engine::ContentFile> files;
  std::vector<IgnoredFile> ignored;
  try {
    files = ReadLayers(layers, &ignored);
  } catch (const engine::ContentError& e) {
    PrintBadContent(e.what());
    return kBadContent;
  }
  LoadedContent content;
  const bool good = LoadContent(content, files, true, layers);
  for (auto& file : ignored) {
    if (NamedByAClip(content, file.layer, file.name)) continue;
    std::string shown = file.name;
    // Ignored files come only from folder layers, so the folder is set here. The clip lookup above
    // needs the bare relative name.
    if (layers.size() > 1)
      shown = (*layers[static_cast<size_t>(file.layer)].folder / file.name).generic_string();
    const std::string extension = std::filesystem::path(file.name).extension().string();
    if (extension == ".wav" || extension == ".ogg")
      std::fprintf(stderr, "runner: warning: %s: no AudioClip names this sound file\n",
                   shown.c_str());
    else
      std::fprintf(stderr, "runner: warning: %s: not read (content files end in .json)\n",
                   shown.c_str());
  }
  if (!good) return kBadContent;
  std::string what;
  for (auto& layer : layers) what += (what.empty() ? "" : " + ") + LayerName(layer);
  std::fprintf(stderr, "runner: %s: %zu files, content is good\n", what.c_str(), files.size());
  return 0;
}

}  // namespace runner
