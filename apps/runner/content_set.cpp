/*
 * Turns content files into checked assets and prints what is wrong with them. LoadOptionsContent
 * picks the source, a folder or the built-in files, and hands it to LoadContent, which loads the
 * files, then the clips' sounds, then validates, all into one LoadedContent. Problems gather in
 * its report, except a thrown ContentError, which is printed on the spot and ends the load.
 */
#include "apps/runner/content_set.h"

#include <algorithm>
#include <cstdio>

#include "apps/runner/embedded_content.h"
#include "platform/audio/audio_clip.h"

namespace runner {
namespace {

// Decodes the sound files that the content's clips name: from the content
// folder, or, for the shipped content, from the bytes built into the runner.
void LoadClipFiles(LoadedContent& content, const std::optional<std::filesystem::path>& folder) {
  if (folder) {
    engine::LoadAudioClipFiles(content.assets, *folder, content.report);
    return;
  }
  const auto embedded = EmbeddedSoundFiles();
  for (engine::AudioClip* clip : content.assets.FindAll<engine::AudioClip>()) {
    if (clip->file().empty()) continue;  // its Validate reports it
    // The clip's path is normalised before the lookup, so a clip that names "./sfx/../hit.wav"
    // finds "hit.wav".
    const std::string file =
        std::filesystem::path(clip->file()).lexically_normal().generic_string();
    auto it = std::find_if(embedded.begin(), embedded.end(),
                           [&](const EmbeddedFile& f) { return f.name == file; });
    // This text stands when no embedded file matches; the short circuit below then also keeps the
    // end iterator from being dereferenced.
    std::string error = "is not part of the shipped content";
    if (it == embedded.end() || !clip->LoadFromMemory(it->bytes, error))
      content.report.Error(clip->name(), "AudioClip \"" + clip->name() + "\": the sound file \"" +
                                             clip->file() + "\" " + error);
  }
}

}  // namespace

bool LoadContent(LoadedContent& content, const std::vector<engine::ContentFile>& files,
                 bool showWarnings, const std::optional<std::filesystem::path>& folder) {
  try {
    content.loader.Load(files);
  } catch (const engine::ContentError& e) {
    std::fprintf(stderr, "runner: bad content: %s\n", e.what());
    return false;
  }
  // Sounds load before Validate and both write to the same report, so the one loop below prints
  // the problems of both.
  LoadClipFiles(content, folder);
  content.loader.Validate(content.report);
  content.loader.ReleaseDocuments();
  for (auto& entry : content.report.entries()) {
    if (!entry.error && !showWarnings) continue;
    std::fprintf(stderr, "runner: %s: %s: %s\n", entry.error ? "error" : "warning",
                 entry.where.c_str(), entry.message.c_str());
  }
  return !content.report.hasErrors();
}

ContentLoad LoadOptionsContent(LoadedContent& content, const Options& options, bool showWarnings) {
  ContentLoad result;
  std::vector<engine::ContentFile> files;
  try {
    files = options.contentDir ? engine::ContentLoader::ReadFolder(*options.contentDir)
                               : EmbeddedContent();
  } catch (const engine::ContentError& e) {
    std::fprintf(stderr, "runner: bad content: %s\n", e.what());
    result.errors = 1;
    return result;
  }
  result.files = files.size();
  std::optional<std::filesystem::path> folder;
  if (options.contentDir) folder = *options.contentDir;
  // When the loader throws, LoadContent returns before anything is validated, so the report may
  // hold no error entry and the count be 0, which would read as good content. The floor of 1 keeps
  // a refused load a failure.
  if (!LoadContent(content, files, showWarnings, folder))
    result.errors = std::max<size_t>(
        1, std::count_if(content.report.entries().begin(), content.report.entries().end(),
                         [](const auto& e) { return e.error; }));
  return result;
}

std::vector<std::filesystem::path> ContentFolders(const Options& options) {
  if (!options.contentDir) return {};
  return {*options.contentDir};
}

// Only the clip's path is normalised here, so `file` must already be in normal form with forward
// slashes to match.
bool NamedByAClip(const engine::AssetDatabase& assets, const std::string& file) {
  for (const engine::AudioClip* clip : assets.FindAll<engine::AudioClip>())
    if (!clip->file().empty() &&
        std::filesystem::path(clip->file()).lexically_normal().generic_string() == file)
      return true;
  return false;
}

}  // namespace runner
