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
    const std::string file =
        std::filesystem::path(clip->file()).lexically_normal().generic_string();
    auto it = std::find_if(embedded.begin(), embedded.end(),
                           [&](const EmbeddedFile& f) { return f.name == file; });
    std::string error = "is not part of the shipped content";
    if (it == embedded.end() || !clip->LoadFromMemory(it->bytes, error))
      content.report.Error(clip->name(), "AudioClip \"" + clip->name() + "\": the sound file \"" +
                                             clip->file() + "\" " + error);
  }
}

}  // namespace

void PrintBadContent(std::string_view message) {
  std::string line = "runner: bad content: ";
  line += message;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

bool LoadContent(LoadedContent& content, const std::vector<engine::ContentFile>& files,
                 bool showWarnings, const std::optional<std::filesystem::path>& folder) {
  try {
    content.loader.Load(files);
  } catch (const engine::ContentErrors& e) {
    for (auto& error : e.errors()) PrintBadContent(error.what());
    if (e.more() > 0) PrintBadContent("and " + std::to_string(e.more()) + " more errors");
    return false;
  } catch (const engine::ContentError& e) {
    PrintBadContent(e.what());
    return false;
  }
  LoadClipFiles(content, folder);
  content.loader.Validate(content.report);
  for (auto& entry : content.report.entries()) {
    if (!entry.error && !showWarnings) continue;
    std::fprintf(stderr, "runner: %s: %s: %s\n", entry.error ? "error" : "warning",
                 entry.where.c_str(), entry.message.c_str());
  }
  return !content.report.hasErrors();
}

bool NamedByAClip(const engine::AssetDatabase& assets, const std::string& file) {
  for (const engine::AudioClip* clip : assets.FindAll<engine::AudioClip>())
    if (!clip->file().empty() &&
        std::filesystem::path(clip->file()).lexically_normal().generic_string() == file)
      return true;
  return false;
}

}  // namespace runner
