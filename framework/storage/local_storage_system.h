// LocalStorageSystem: an asset for reading, writing, testing and deleting
// files in the app's private data folder (AppDataFolder's current folder),
// as plain text or as one text in the binary object form of
// platform/io/binary_object.h ("ROBJ", version, type tag, length, bytes).
// Despite their names the two *Encrypted operations apply no cipher. Writes
// are atomic. A file name that could leave the folder is refused; every
// failure (a missing file to read included) throws StorageError naming the
// file and the reason. Delete of a missing file is no error.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/assets/asset_object.h"
#include "platform/core/reflection_fwd.h"

namespace MIRN::Systems::LocalStorage {

class LocalStorageSystem : public engine::AssetObject {
 public:
  static void Describe(engine::TypeBuilder<LocalStorageSystem>&) {}

  std::filesystem::path Path() const;
  std::string ReadFile(std::string_view fileName) const;
  void WriteFile(std::string_view fileName, std::string_view content) const;
  bool FileExists(std::string_view fileName) const;
  void Delete(std::string_view fileName) const;
  void WriteFileEncrypted(std::string_view fileName, std::string_view content) const;
  // The stored text; nothing when the file holds an object that is not one.
  std::optional<std::string> ReadFileEncrypted(std::string_view fileName) const;
};

}  // namespace MIRN::Systems::LocalStorage
