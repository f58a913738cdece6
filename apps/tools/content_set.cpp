/*
 * Turns a list of layers into loaded, checked content. LoadSourcesContent goes the whole way:
 * LayersOf orders the layers, ReadLayers gathers their files, and LoadContent builds the assets,
 * decodes the sounds, validates and prints what was found. A layer's index in the vector is its
 * identity throughout: files are tagged with it and clips find their folder through it, so
 * ReadLayers and LoadContent must get the same vector. ReadLayers lets ContentError through to its
 * caller, while the two loading functions print it and return a failure.
 */
#include "apps/tools/content_set.h"

#include <algorithm>
#include <cstdio>

#include "apps/tools/embedded_content.h"
#include "platform/assets/content_lint.h"
#include "platform/audio/audio_clip.h"

namespace runner {
namespace {

// Works on the text alone, without touching the disk: "sfx/./a/../hit.wav" becomes "sfx/hit.wav",
// the form in which names are compared.
std::string Normal(const std::string& file) {
  return std::filesystem::path(file).lexically_normal().generic_string();
}

// Decodes the sound files that the content's clips name: from the folder of
// the clip's layer, or, for the shipped content, from the bytes built into
// the runner.
void LoadClipFiles(LoadedContent& content, const std::vector<ContentLayer>& layers) {
  const auto embedded = EmbeddedSoundFiles();
  for (engine::AudioClip* clip : content.assets.FindAll<engine::AudioClip>()) {
    if (clip->file().empty()) continue;  // its Validate reports it
    // A negative layer would turn into a huge index here, fail the range check and be looked up
    // among the embedded sounds.
    const size_t layer = static_cast<size_t>(content.loader.LayerOf(*clip));
    if (layer < layers.size() && layers[layer].folder) {
      engine::LoadAudioClipFile(*clip, *layers[layer].folder, content.report);
      continue;
    }
    const std::string file = Normal(clip->file());
    auto it = std::find_if(embedded.begin(), embedded.end(),
                           [&](const EmbeddedFile& f) { return f.name == file; });
    // This text serves when the name is not found; otherwise LoadEmbedded is handed the string for
    // its own reason. The || keeps end() from being dereferenced.
    std::string error = "is not part of the shipped content";
    if (it == embedded.end() || !clip->LoadEmbedded(it->bytes, error))
      content.report.Error(clip->name(), "AudioClip \"" + clip->name() + "\": the sound file \"" +
                                             clip->file() + "\" " + error);
  }
}

}  // namespace

std::string LayerName(const ContentLayer& layer) {
  return layer.folder ? layer.folder->generic_string() : std::string("<shipped>");
}

std::vector<ContentLayer> LayersOf(const std::vector<std::string>& folders, bool withShipped) {
  std::vector<ContentLayer> layers;
  // A layer with no folder stands for the shipped content; at index 0 it moves the first folder to
  // index 1.
  if (withShipped) layers.push_back({});
  for (auto& folder : folders) layers.push_back({std::filesystem::path(folder)});
  return layers;
}

std::vector<engine::ContentFile> ReadLayers(const std::vector<ContentLayer>& layers,
                                            std::vector<IgnoredFile>* ignored) {
  std::vector<engine::ContentFile> all;
  for (size_t i = 0; i < layers.size(); ++i) {
    const int layer = static_cast<int>(i);
    std::vector<std::string> skipped;
    auto files = layers[i].folder ? engine::ContentLoader::ReadFolder(*layers[i].folder, &skipped)
                                  : EmbeddedContent();
    const std::string prefix = layers.size() == 1 ? std::string() : LayerName(layers[i]);
    for (auto& file : files) {
      if (!prefix.empty()) file.name = (std::filesystem::path(prefix) / file.name).generic_string();
      file.layer = layer;
      all.push_back(std::move(file));
    }
    if (ignored)
      for (auto& name : skipped) ignored->push_back({layer, name});
  }
  return all;
}

void PrintBadContent(std::string_view message) {
  std::string line = "runner: bad content: ";
  line += message;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

bool LoadContent(LoadedContent& content, const std::vector<engine::ContentFile>& files,
                 bool showWarnings, const std::vector<ContentLayer>& layers) {
  try {
    content.loader.Load(files);
  } catch (const engine::ContentErrors& e) {
    // Errors beyond the listed ones count too: 20 listed and 5 more give 25.
    content.loadErrors = e.errors().size() + e.more();
    for (auto& error : e.errors()) PrintBadContent(error.what());
    if (e.more() > 0) PrintBadContent("and " + std::to_string(e.more()) + " more errors");
    return false;
  } catch (const engine::ContentError& e) {
    content.loadErrors = 1;
    PrintBadContent(e.what());
    return false;
  }
  // Clips are decoded before validation, into the same report, so their failures are printed and
  // counted with the rest. The documents are released only after the lint, which is handed the
  // loader.
  LoadClipFiles(content, layers);
  content.loader.Validate(content.report);
  if (showWarnings) engine::LintContent(content.loader, content.assets, content.report, files);
  content.loader.ReleaseDocuments();
  for (const bool errors : {true, false})
    for (auto& entry : content.report.entries()) {
      if (entry.error != errors || (!entry.error && !showWarnings)) continue;
      // "file:line:column: /pointer (Entity/Path)" where the loader knows it.
      std::string where = content.loader.PlaceOf(entry.where, entry.message, files);
      if (where.empty())
        where = entry.where;
      else if (entry.where.find(":/") == std::string::npos)
        where += " (" + entry.where + ")";
      std::fprintf(stderr, "runner: %s: %s: %s\n", entry.error ? "error" : "warning", where.c_str(),
                   entry.message.c_str());
    }
  return !content.report.hasErrors();
}

ContentLoad LoadSourcesContent(LoadedContent& content, const ContentSources& sources,
                               bool showWarnings) {
  ContentLoad result;
  const auto layers = LayersOf(sources.folders, sources.withShipped);
  std::vector<engine::ContentFile> files;
  try {
    files = ReadLayers(layers);
  } catch (const engine::ContentError& e) {
    PrintBadContent(e.what());
    result.errors = 1;
    return result;
  }
  result.files = files.size();
  // Zero would read as good, so a refusal counts at least 1. Warnings are left out: no load
  // errors, 2 report errors and 3 warnings give 2.
  if (!LoadContent(content, files, showWarnings, layers))
    result.errors = std::max<size_t>(
        1, content.loadErrors + std::count_if(content.report.entries().begin(),
                                              content.report.entries().end(),
                                              [](const auto& e) { return e.error; }));
  return result;
}

// `file` must already be in normal form with forward slashes, as only the clip's name is
// normalised here. The same name in another layer does not match.
bool NamedByAClip(const LoadedContent& content, int layer, const std::string& file) {
  for (const engine::AudioClip* clip : content.assets.FindAll<engine::AudioClip>())
    if (!clip->file().empty() && content.loader.LayerOf(*clip) == layer &&
        Normal(clip->file()) == file)
      return true;
  return false;
}

}  // namespace runner
