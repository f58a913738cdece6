// The app's private data folder: $XDG_DATA_HOME/<app> when that variable holds an absolute
// path, else $HOME/.local/share/<app>, or a folder named explicitly (the runner's --data-dir).
// Resolve() maps a file name to a path inside the folder and refuses names that could leave it
// (empty, absolute, a ".." component, a NUL byte) or that a link inside the folder leads out of
// it (links that stay inside are followed).
// The folder is not created until Create() is called.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/io/status.h"

namespace engine::io {

// The environment values the default location depends on; FromProcess() reads the real ones.
struct DataFolderEnvironment {
  std::optional<std::string> xdgDataHome;
  std::optional<std::string> home;

  static DataFolderEnvironment FromProcess();
};

class DataFolder {
 public:
  // Uses `root` (made absolute against the current folder) as the data folder.
  explicit DataFolder(std::filesystem::path root);

  // `explicitRoot` when it is not empty, else the default location for `appName`, which must be
  // one plain folder name ("runner"). Fails when no home folder is known.
  static Result<DataFolder> ForApp(
      std::string_view appName, const std::filesystem::path& explicitRoot = {},
      const DataFolderEnvironment& environment = DataFolderEnvironment::FromProcess());

  const std::filesystem::path& Root() const { return root_; }

  // The path of `fileName` inside the folder. Subfolders ("saves/slot1.pv") are allowed.
  Result<std::filesystem::path> Resolve(std::string_view fileName) const;

  // Creates the folder and its parents if missing.
  Status Create() const;

 private:
  std::filesystem::path root_;
};

}  // namespace engine::io
