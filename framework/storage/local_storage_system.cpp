/*
 * Forwards each file operation to the shared data file functions with a folder fetched anew for
 * that call, so a change of the current folder takes effect at the next operation. Failure to get
 * the folder becomes a StorageError, while a warning returned by a write is logged and the call
 * still succeeds.
 */
#include "framework/storage/local_storage_system.h"

#include "platform/core/reflection.h"

#include "framework/core/log.h"
#include "framework/storage/app_data_folder.h"
#include "framework/storage/data_files.h"
#include "framework/storage/storage_error.h"

namespace MIRN::Systems::LocalStorage {
namespace {

engine::io::DataFolder Folder() {
  auto folder = Storage::AppDataFolder::Current();
  if (!folder) throw Storage::StorageError(folder.Message());
  return std::move(folder).Value();
}

}  // namespace

namespace {
// An empty text means the write had nothing to warn about.
void WarnIfAny(const std::string& warning) {
  if (!warning.empty()) MIRN::Systems::Utility::Log::Warning(warning);
}
}  // namespace

std::filesystem::path LocalStorageSystem::Path() const {
  return Folder().Root();
}

std::string LocalStorageSystem::ReadFile(std::string_view fileName) const {
  return Storage::ReadDataFile(Folder(), fileName);
}

void LocalStorageSystem::WriteFile(std::string_view fileName, std::string_view content) const {
  WarnIfAny(Storage::WriteDataFile(Folder(), fileName, content));
}

bool LocalStorageSystem::FileExists(std::string_view fileName) const {
  return Storage::DataFileExists(Folder(), fileName);
}

void LocalStorageSystem::Delete(std::string_view fileName) const {
  Storage::DeleteDataFile(Folder(), fileName);
}

// Pairs with ReadFileEncrypted, which expects the binary object form written here and not the
// plain text of WriteFile.
void LocalStorageSystem::WriteFileEncrypted(std::string_view fileName,
                                            std::string_view content) const {
  WarnIfAny(Storage::WriteDataFileBinaryText(Folder(), fileName, content));
}

std::optional<std::string> LocalStorageSystem::ReadFileEncrypted(std::string_view fileName) const {
  return Storage::ReadDataFileBinaryObject(Folder(), fileName);
}

}  // namespace MIRN::Systems::LocalStorage
