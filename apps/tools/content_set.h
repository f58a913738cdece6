// The content a run plays or checks: its layers, its assets, the loader that
// made them and the problems found while loading.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/asset_database.h"
#include "platform/assets/content_loader.h"
#include "platform/core/content_report.h"

namespace runner {

// Where a run's content comes from: the shipped content unless `withShipped`
// is false, then each folder in the order given, each a layer over the ones
// before.
struct ContentSources {
  std::vector<std::string> folders;
  bool withShipped = true;
};

// One content layer: a folder, or (no folder) the content built into the runner.
struct ContentLayer {
  std::optional<std::filesystem::path> folder;
};

// How errors and messages name a layer: its folder, or "<shipped>".
std::string LayerName(const ContentLayer& layer);

// The layers a run plays: the shipped content unless `withShipped` is false,
// then each folder in the order given.
std::vector<ContentLayer> LayersOf(const std::vector<std::string>& folders, bool withShipped);

// A file of a content folder that is not content (not *.json).
struct IgnoredFile {
  int layer;
  std::string name;  // relative to the layer's folder
};

// Reads every layer's files, each tagged with its layer. With more than one
// layer a file's name (as errors show it) starts with its layer's folder, or
// with "<shipped>" for the built-in content. Throws ContentError when a folder
// cannot be read. Non-content files go to `ignored` when given.
std::vector<engine::ContentFile> ReadLayers(const std::vector<ContentLayer>& layers,
                                            std::vector<IgnoredFile>* ignored = nullptr);

struct LoadedContent {
  engine::AssetDatabase assets;
  engine::ContentLoader loader{assets};
  engine::ContentReport report;
  size_t loadErrors = 0;  // errors that stopped loading (not in the report)
};

// Loads and checks content, with the sound files its clips name (read from
// the clip's layer folder, or from the bytes built into the runner for the
// shipped layer). With `showWarnings` (as --check does) the content lint runs
// too, and every error, then every warning, is printed on standard error;
// otherwise only errors are. False when the content must be refused.
bool LoadContent(LoadedContent& content, const std::vector<engine::ContentFile>& files,
                 bool showWarnings, const std::vector<ContentLayer>& layers);

// Prints "runner: bad content: MESSAGE" on standard error, whole even if it
// holds a NUL.
void PrintBadContent(std::string_view message);

// Whether a clip of layer `layer` names `file` (a path relative to that
// layer's folder): such a sound file is read with its clip.
bool NamedByAClip(const LoadedContent& content, int layer, const std::string& file);

// Reads and loads the content of `sources`, printing its errors as
// LoadContent does: the one place a run reads its content, at start and at
// each reload.
struct ContentLoad {
  size_t files = 0;   // content files read
  size_t errors = 0;  // 0: the content is good
};
ContentLoad LoadSourcesContent(LoadedContent& content, const ContentSources& sources,
                               bool showWarnings);

}  // namespace runner
