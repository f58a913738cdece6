// AppDataFolder: the app's private data folder as the running process sees
// it, shared by the storage objects that are not handed a folder of their own
// (the storage system's file helper, LocalStorageSystem). By default it is
// engine::io::DataFolder::ForApp("runner"): $XDG_DATA_HOME/runner, else
// ~/.local/share/runner, looked up at each use; the runner calls Set with
// the folder of --data-dir before it loads content, tests with a temporary
// folder. Main thread only.
#pragma once

#include <string_view>

#include "platform/io/data_folder.h"
#include "platform/io/status.h"

namespace MIRN::Systems::Storage {

class AppDataFolder {
 public:
  static constexpr std::string_view kAppName = "runner";

  // The folder set last, or the default location; fails only when the
  // default is asked for and no home folder is known.
  static engine::io::Result<engine::io::DataFolder> Current();
  static void Set(engine::io::DataFolder folder);
  // Back to the default location.
  static void UseDefault();
};

}  // namespace MIRN::Systems::Storage
