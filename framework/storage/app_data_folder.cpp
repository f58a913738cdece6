/*
 * Keeps one optional folder for the whole process: while it is set, Current returns it, and
 * otherwise the default for the app name is looked up.
 */
#include "framework/storage/app_data_folder.h"

#include <optional>

namespace MIRN::Systems::Storage {
namespace {
std::optional<engine::io::DataFolder>& Explicit() {
  static std::optional<engine::io::DataFolder> folder;
  return folder;
}
}  // namespace

engine::io::Result<engine::io::DataFolder> AppDataFolder::Current() {
  if (Explicit()) return *Explicit();
  return engine::io::DataFolder::ForApp(kAppName);
}

void AppDataFolder::Set(engine::io::DataFolder folder) {
  Explicit() = std::move(folder);
}

void AppDataFolder::UseDefault() {
  Explicit().reset();
}

}  // namespace MIRN::Systems::Storage
